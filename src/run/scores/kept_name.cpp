// SPDX-License-Identifier: MIT
#include "run/scores/kept_name.hpp"

#include <cstdio>

#include "run/files/plain_text.hpp"
#include "run/scores/daily.hpp"
#include "system/files.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

// Builds a kept game's name from its start time, reads such a name back into a sortable order, and
// opens a recorder on the first free one. Writing and reading share the suffix and the stamp's
// layout, so a change to one must be matched in the other. Opening makes the folder first, then
// tries the numbers from 1 up.
constexpr std::string_view Suffix = ".txt";
constexpr std::string_view PartSuffix = ".part";
constexpr std::size_t StampLength = 19;  // "YYYY-MM-DD_HH-MM-SS"
// Far more games than anyone starts in one second; past it the folder is not a folder of kept games.
constexpr int MaxSameSecond = 1000;
// The folders are the player's own: nobody else reads what was played.
constexpr unsigned FolderMode = 0700;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string KeptGameName(std::time_t when, int n) {
    std::int64_t seconds = static_cast<std::int64_t>(when) % 86400;
    // The remainder of a time before 1970 is negative: -1 becomes 86399, which is 23:59:59.
    if (seconds < 0) seconds += 86400;
    char time[16];
    std::snprintf(time, sizeof time, "_%02d-%02d-%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string name = FormatDay(DayOf(when)) + time;
    if (n > 1) name += "-" + std::to_string(n);
    return name + std::string(Suffix);
}

std::optional<KeptNameOrder> KeptNameOf(std::string_view fileName) {
    KeptNameOrder order;
    // The part suffix stands outside the other, as in NAME.txt.part, so it has to come off first.
    if (fileName.ends_with(PartSuffix)) {
        order.Part = true;
        fileName.remove_suffix(PartSuffix.size());
    }
    // The length check also keeps the shape loop below inside the name.
    if (!fileName.ends_with(Suffix) || fileName.size() < StampLength + Suffix.size()) return std::nullopt;
    fileName.remove_suffix(Suffix.size());
    // The stamp's shape, digit by digit: "2026-12-31_09-15-02".
    constexpr std::string_view Shape = "dddd-dd-dd_dd-dd-dd";
    for (std::size_t i = 0; i < StampLength; ++i)
        if (Shape[i] == 'd' ? !IsDigit(fileName[i]) : fileName[i] != Shape[i]) return std::nullopt;
    order.Stamp = std::string(fileName.substr(0, StampLength));
    std::string_view rest = fileName.substr(StampLength);
    if (rest.empty()) return order;
    // A dash and one to four digits: n stays at 9999 or less and cannot overflow.
    if (rest.size() < 2 || rest[0] != '-' || rest.size() > 5) return std::nullopt;
    int n = 0;
    for (const char c : rest.substr(1)) {
        if (!IsDigit(c)) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // The first game of a second carries no number, so "-1" is refused like "-0".
    if (n < 2) return std::nullopt;
    order.Number = n;
    return order;
}

std::optional<std::string> OpenKeptGame(Recorder& recorder, const std::string& folder, std::time_t when,
                                        std::string& error) {
    std::string failed;
    if (const int code = sys::MakeFolders(folder, FolderMode, failed); code != 0) {
        error = texts::Format(texts::Tr("%s: %s: %s"),
                              {Printable(failed, PathLimit), texts::Tr("cannot create"), texts::ErrorText(code)});
        return std::nullopt;
    }
    for (int n = 1; n <= MaxSameSecond; ++n) {
        const std::string path = sys::JoinPath(folder, KeptGameName(when, n));
        if (recorder.Open(path, error, Arrival::AsNewPart)) return path;
        // Only a taken name leads on to the next number; any other failure ends the search.
        if (!recorder.NameTaken()) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace run
