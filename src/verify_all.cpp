// SPDX-License-Identifier: MIT
#include "verify_all.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/quit.hpp"
#include "replay_check.hpp"
#include "run/files/plain_text.hpp"
#include "run/scores/kept_game.hpp"
#include "run/scores/verdict.hpp"
#include "system/files.hpp"
#include "system/folder_names.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace {

using texts::Format;
using texts::Tr;

}  // namespace

int VerifyAll(const std::string& folder) {
    std::vector<std::string> names;
    if (const int code = sys::FolderNames(folder, names); code != 0) {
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
    std::vector<std::string> shown;
    std::vector<run::KeptGame> games;
    for (const std::string& name : names) {
        const std::string path = sys::JoinPath(folder, name);
        sys::FileInfo info;
        if (sys::FileStatus(path, info) != 0 || info.Kind != sys::FileKind::Regular) continue;
        std::string text;
        std::string why;
        if (ReadRecording(path, text, why)) {
            games.push_back(run::ReadKeptGame(text, path));
        } else {
            run::KeptGame broken;
            broken.Path = path;
            broken.Error = why;
            games.push_back(std::move(broken));
        }
        shown.push_back(run::Printable(name, run::PathLimit));
    }
    const std::vector<run::Verdict> verdicts = VerifyKeptGames(games, TerminalProgress());
    if (platform::QuitSignal() != 0) return 128 + platform::QuitSignal();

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
