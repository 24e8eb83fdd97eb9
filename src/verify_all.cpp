// SPDX-License-Identifier: MIT
#include "verify_all.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <string_view>
#include <vector>

#include "platform/quit.hpp"
#include "replay_check.hpp"
#include "run/files/plain_text.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/verdict.hpp"
#include "system/files.hpp"
#include "system/folder_names.hpp"
#include "system/processes.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace {

using texts::Format;
using texts::Tr;

}  // namespace

// Lists a folder's regular files in name order, reads them into kept games on several threads, has
// VerifyKeptGames judge them together and prints one line per file. The vectors paths, shown,
// games and verdicts share one index, so a file's line finds its name, its path and its verdict at
// the same position. Nothing goes to the standard output until every game is judged.
int VerifyAll(const std::string& folder) {
    std::vector<std::string> names;
    if (const int code = sys::FolderNames(folder, names); code != 0) {
        // A signal outranks the listing's own error: the caller then gets 128 plus its number, and
        // no message.
        if (platform::QuitSignal() != 0) return 128 + platform::QuitSignal();
        std::fprintf(stderr, "%s\n",
                     Format(Tr("vrtulnik: --verify-all: cannot read the folder %s: %s"),
                            {run::Printable(folder, run::PathLimit), texts::ErrorText(code)})
                         .c_str());
        return 2;
    }
    // In the order of their names, the same on every system, so that two people checking one folder get
    // the same lines.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    std::vector<std::string> shown;
    for (const std::string& name : names) {
        std::string path = sys::JoinPath(folder, name);
        sys::FileInfo info;
        if (sys::FileStatus(path, info) != 0 || info.Kind != sys::FileKind::Regular) continue;
        paths.push_back(std::move(path));
        shown.push_back(run::Printable(name, run::PathLimit));
    }
    // Every file is read whole before it is judged, which for a folder of long games takes as long as a
    // share of their replays: the cores read them side by side too.
    std::vector<run::KeptGame> games(paths.size());
    std::atomic<std::size_t> next{0};
    const auto readSome = [&] {
        // The atomic counter hands each index to one thread, and games already has its full size,
        // so the threads fill separate elements and need no lock.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            std::string text;
            std::string why;
            if (ReadRecording(paths[i], text, why)) {
                games[i] = run::ReadKeptGame(text, paths[i]);
            } else {
                // A file that could not be read keeps its place, with its reason; the path is set
                // because the printing below takes it out of the reason.
                games[i].Path = paths[i];
                games[i].Error = why;
            }
        }
    };
    std::vector<std::thread> readers;
    // One reader for each started group of about four files, at most one per core, and this thread
    // is one of them: 10 files on 8 cores give min(8, 3) - 1 = 2 helpers, and 3 files or none give
    // no helper.
    const std::size_t helpers = std::min(sys::CoreCount(), paths.size() / 4 + 1) - 1;
    for (std::size_t i = 0; i < helpers; ++i) readers.emplace_back(readSome);
    readSome();
    for (std::thread& reader : readers) reader.join();
    const std::vector<run::Verdict> verdicts = VerifyKeptGames(games, TerminalProgress());
    // Checked before the first line is printed, so a run stopped by a signal here gives no
    // verdicts at all.
    if (platform::QuitSignal() != 0) return 128 + platform::QuitSignal();

    // Stays true for a folder with no regular files, which therefore prints nothing and returns 0.
    bool allVerified = true;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const run::Verdict& verdict = verdicts[i];
        std::string line;
        switch (verdict.Is) {
        case run::Standing::Verified: line = Format(Tr("%s: verified"), {shown[i]}); break;
        case run::Standing::NotVerified: line = Format(Tr("%s: not verified: %s"), {shown[i], verdict.Why}); break;
        case run::Standing::Unreadable:
            line = Format(Tr("%s: not a recording: %s"), {shown[i], WithoutPath(verdict.Why, games[i].Path)});
            break;
        }
        allVerified = allVerified && verdict.Is == run::Standing::Verified;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    return allVerified ? 0 : 1;
}
