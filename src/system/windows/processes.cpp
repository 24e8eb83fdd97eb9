// SPDX-License-Identifier: MIT
#include "system/processes.hpp"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "system/signals.hpp"
#include "system/windows/wide_text.hpp"

namespace sys {

namespace {

// The file this program runs from, whatever name it was started by.
std::wstring ProgramFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (got == 0) return {};
        if (got < name.size()) {
            name.resize(got);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

// arg as the C runtime's command-line splitting (CommandLineToArgvW) gives it back: in quotes when it holds a
// space, a tab or a quote, each quote and the backslashes before a quote or the closing quote doubled up.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == arg.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out.push_back(arg[i]);
    }
    out.push_back(L'"');
    return out;
}

// A handle the copy inherits: a copy of handle marked so.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// What the readers tell the thread that waits for them: a piece of a copy's output, or its end.
struct Heard {
    std::size_t Copy = 0;
    std::string Text;
    bool Ended = false;
};

struct Mailbox {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::deque<Heard> Waiting;

    void Post(Heard heard) {
        {
            const std::lock_guard<std::mutex> hold(Lock);
            Waiting.push_back(std::move(heard));
        }
        Arrived.notify_one();
    }
};

// A copy under way: its process, and the thread reading its output pipe (an anonymous pipe cannot be waited
// on with others, so each has a reader of its own).
struct Running {
    HANDLE Process = nullptr;
    std::thread Reader;
};

// Starts copy; the processes are all made by one thread, each pipe's writing end closed here before the
// next copy is made, so that no copy inherits another's pipe and keeps it from ending.
bool Start(const std::wstring& program, ProgramCopy& copy, std::size_t index, Mailbox& mailbox, Running& running) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);
    // A window's program has no standard error: the copy's complaints then go nowhere.
    HANDLE errors = Inheritable(::GetStdHandle(STD_ERROR_HANDLE));
    if (errors == nullptr)
        errors = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               0, nullptr);

    std::wstring line = Quoted(program);
    for (const std::string& arg : copy.Args) line.append(L" ").append(Quoted(windows::Wide(arg)));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = writeEnd;
    start.hStdError = errors;
    PROCESS_INFORMATION made{};
    // No console window of its own: the copies work unseen, whether or not this program has a console.
    const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, nullptr, &start, &made);
    ::CloseHandle(writeEnd);
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (errors != nullptr && errors != INVALID_HANDLE_VALUE) ::CloseHandle(errors);
    if (!ok) {
        ::CloseHandle(readEnd);
        return false;
    }
    ::CloseHandle(made.hThread);
    copy.Started = true;
    running.Process = made.hProcess;
    running.Reader = std::thread([readEnd, index, &mailbox] {
        char buffer[65536];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            mailbox.Post({index, std::string(buffer, got), false});
        ::CloseHandle(readEnd);
        mailbox.Post({index, {}, true});
    });
    return true;
}

}  // namespace

bool CanRunCopies() {
    return !ProgramFile().empty();
}

void RunCopies(std::span<ProgramCopy> copies, std::size_t atOnce,
               const std::function<void(std::size_t, std::string_view)>& heard) {
    if (atOnce == 0) atOnce = 1;
    const std::wstring program = ProgramFile();
    Mailbox mailbox;
    std::vector<std::unique_ptr<Running>> running(copies.size());
    std::size_t under = 0;
    std::size_t next = 0;
    bool stopped = false;
    while (next < copies.size() || under > 0) {
        if (!stopped && QuitSignal() != 0) {
            // Nobody will read what the copies say: they are ended with this program.
            stopped = true;
            for (const std::unique_ptr<Running>& r : running)
                if (r) ::TerminateProcess(r->Process, 128 + QuitSignal());
        }
        while (!stopped && under < atOnce && next < copies.size()) {
            copies[next].Started = false;
            auto started = std::make_unique<Running>();
            if (!program.empty() && Start(program, copies[next], next, mailbox, *started)) {
                running[next] = std::move(started);
                ++under;
            }
            ++next;
        }
        if (stopped) next = copies.size();
        if (under == 0) continue;
        Heard news;
        {
            std::unique_lock<std::mutex> hold(mailbox.Lock);
            // Woken now and then to see whether a signal came.
            if (!mailbox.Arrived.wait_for(hold, std::chrono::milliseconds(200), [&] { return !mailbox.Waiting.empty(); }))
                continue;
            news = std::move(mailbox.Waiting.front());
            mailbox.Waiting.pop_front();
        }
        ProgramCopy& copy = copies[news.Copy];
        if (!news.Ended) {
            copy.Output.append(news.Text);
            if (heard) heard(news.Copy, news.Text);
            continue;
        }
        Running& ended = *running[news.Copy];
        ended.Reader.join();
        ::WaitForSingleObject(ended.Process, INFINITE);
        DWORD code = 0;
        copy.Code = ::GetExitCodeProcess(ended.Process, &code) ? static_cast<int>(code) : -1;
        ::CloseHandle(ended.Process);
        running[news.Copy].reset();
        --under;
    }
}

std::size_t CoreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace sys
