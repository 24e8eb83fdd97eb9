// SPDX-License-Identifier: MIT
#include "system/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "system/signals.hpp"

extern char** environ;

namespace sys {

namespace {

// A copy under way: which one, its process, and the reading end of its standard output.
struct Running {
    std::size_t Copy = 0;
    pid_t Process = -1;
    int Output = -1;
};

// Starts copy with its standard output into a pipe of its own; false when the system would not.
bool Start(ProgramCopy& copy, std::size_t index, Running& running) {
    int ends[2];
    // Close-on-exec both: the copy gets the writing end as its descriptor 1 only, and no other copy started
    // meanwhile holds it open (which would keep the pipe from ending when this one does).
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // The program by the file it runs from, whatever name it was started by and whatever PATH says.
    std::string program = "vrtulnik";
    std::vector<char*> argv{program.data()};
    for (std::string& arg : copy.Args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t process = -1;
    const int failed = ::posix_spawn(&process, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return false;
    }
    copy.Started = true;
    running = {index, process, ends[0]};
    return true;
}

// The exit code of the ended process, as a shell gives it.
int Reap(pid_t process) {
    int status = 0;
    while (::waitpid(process, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool CanRunCopies() {
    return true;
}

void RunCopies(std::span<ProgramCopy> copies, std::size_t atOnce,
               const std::function<void(std::size_t, std::string_view)>& heard) {
    if (atOnce == 0) atOnce = 1;
    std::vector<Running> running;
    std::size_t next = 0;
    bool stopped = false;
    std::array<char, 65536> buffer;
    while (next < copies.size() || !running.empty()) {
        // A signal that ends this program ends the copies it waits for too: nobody will read what they say.
        if (!stopped && QuitSignal() != 0) {
            stopped = true;
            for (const Running& r : running) ::kill(r.Process, SIGTERM);
        }
        while (!stopped && running.size() < atOnce && next < copies.size()) {
            Running started;
            copies[next].Started = false;
            if (Start(copies[next], next, started)) running.push_back(started);
            ++next;
        }
        if (stopped) next = copies.size();
        if (running.empty()) continue;
        std::vector<pollfd> watched;
        for (const Running& r : running) watched.push_back({r.Output, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = running.size(); i-- > 0;) {
            if (watched[i].revents == 0) continue;
            const ssize_t got = ::read(running[i].Output, buffer.data(), buffer.size());
            if (got > 0) {
                ProgramCopy& copy = copies[running[i].Copy];
                const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
                copy.Output.append(text);
                if (heard) heard(running[i].Copy, text);
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            // The pipe's end: the copy has ended, or closed its output, and is waited for.
            ::close(running[i].Output);
            copies[running[i].Copy].Code = Reap(running[i].Process);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Only a failed poll leaves copies here: they are ended, so that none outlives the call.
    for (const Running& r : running) {
        ::kill(r.Process, SIGTERM);
        ::close(r.Output);
        copies[r.Copy].Code = Reap(r.Process);
    }
}

std::size_t CoreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

}  // namespace sys
