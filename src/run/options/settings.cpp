// SPDX-License-Identifier: MIT
#include "run/options/settings.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

// A settings file is a few dozen bytes; anything much larger is some other file under the name, and
// reading it whole would only waste memory.
constexpr std::size_t MaxSettingsSize = 64 * 1024;

// Another window holds the lock only while it reads and writes a few dozen bytes; a holder that keeps it
// longer (a stuck program) costs the window no more than this before the change waits for the next.
constexpr unsigned LockWaitMs = 2000;

// What some editors write at the start of a UTF-8 file.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

using platform::SettingKey;
using platform::SettingKeys;

// True for a key the settings file keeps; the others (the page's, the command line's own) are no key of it.
constexpr bool InFile(const SettingKey& key) {
    return (key.Kept & platform::KeptInFile) != 0;
}

// A file's numbers are whole numbers, written without a sign.
constexpr bool FileRangesAreWholeNumbers() {
    for (const SettingKey& key : SettingKeys)
        if (InFile(key) && key.Kind == platform::SettingKind::Number && (key.Min < 0 || key.Min > key.Max))
            return false;
    return true;
}
static_assert(FileRangesAreWholeNumbers());

constexpr std::string_view NewFileHeader =
    "# vrtulnik: the window's settings that stay from one game to the next.\n"
    "# The window writes a value here when the player changes it; the command line's options win.\n"
    "# scale: 0 (the largest that fits the desktop) or 1 to 16; the others: yes or no.\n";

// The index in SettingKeys of the file's key named name, or nothing: a key the file does not keep is as
// unknown to it as a key of another version.
std::optional<std::size_t> FindKey(std::string_view name) {
    const std::optional<std::size_t> index = platform::FindSettingKey(name);
    if (!index || !InFile(SettingKeys[*index])) return std::nullopt;
    return index;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One line of the file: what it says, and its comment (from "#" on), apart.
struct Line {
    std::string_view Body;     // trimmed
    std::string_view Comment;  // empty, or from "#" to the end
    bool Cr = false;           // the line ended "\r\n", as an editor on another system writes it
};

Line SplitLine(std::string_view text) {
    Line line;
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
        line.Cr = true;
    }
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        line.Comment = text.substr(hash);
        text = text.substr(0, hash);
    }
    line.Body = Trim(text);
    return line;
}

// Calls visit with each line of text, without its "\n"; a last line without one is a line too.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        visit(text.substr(at, stop - at));
        at = stop + 1;
    }
}

// Stores a key's value; false with what it should have been.
bool Apply(const SettingKey& key, std::string_view value, Settings& settings, std::string& expected) {
    if (key.Kind == platform::SettingKind::Number) {
        const auto min = static_cast<std::uint64_t>(key.Min);
        const auto max = static_cast<std::uint64_t>(key.Max);
        std::uint64_t number = 0;
        if (ParseDecimal(value, max, number) != DecimalStatus::Ok || number < min) {
            expected = texts::Format(texts::Tr("a whole number from %s to %s"), {std::to_string(min), std::to_string(max)});
            return false;
        }
        platform::SetValue(key, settings, static_cast<int>(number));
        return true;
    }
    // Yes and no read best in a file a player edits; true and false are what a programmer's hand writes.
    if (value == "yes" || value == "true") {
        platform::SetValue(key, settings, 1);
    } else if (value == "no" || value == "false") {
        platform::SetValue(key, settings, 0);
    } else {
        expected = texts::Tr("yes or no");
        return false;
    }
    return true;
}

std::string KeyLine(const SettingKey& key, const Settings& settings) {
    const int value = platform::ValueOf(key, settings);
    const std::string text =
        key.Kind == platform::SettingKind::Number ? std::to_string(value) : (value != 0 ? "yes" : "no");
    return std::string(key.Name) + " = " + text;
}

std::string Place(const std::string& path) {
    return Printable(path, PathLimit);
}

// A file that cannot be trusted as a whole gives the defaults, and stays as the player left it, so that
// the player can mend it; fault says where and what.
SettingsFile Refused(SettingsFile file, const std::string& fault) {
    file.Values = Settings{};
    file.Keep = true;
    file.Fault = fault;
    file.Warning = texts::Format(texts::Tr("vrtulnik: %s; the defaults are used"), {fault});
    return file;
}

// text without the byte-order mark it may start with.
std::string_view WithoutMark(std::string_view text) {
    return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A yes-or-no value as the player wrote it: true and false stay the words of a programmer's hand.
std::string ValueText(const SettingKey& key, const Settings& settings, std::string_view old) {
    const int value = platform::ValueOf(key, settings);
    if (key.Kind == platform::SettingKind::Number) return std::to_string(value);
    if (old == "true" || old == "false") return value != 0 ? "true" : "false";
    return value != 0 ? "yes" : "no";
}

// True when the file's value text says what settings holds for key already.
bool Says(const SettingKey& key, std::string_view text, const Settings& settings) {
    Settings read;
    std::string expected;
    return Apply(key, text, read, expected) && platform::ValueOf(key, read) == platform::ValueOf(key, settings);
}

// Makes each missing folder of the file at path, private to the player, as the configuration folders are
// meant to be.
bool MakeFoldersFor(const std::string& path, std::string& error) {
    std::string failed;
    const int code = sys::MakeFolders(sys::FolderOf(path), 0700, failed);
    if (code == 0) return true;
    error = texts::Format(texts::Tr("%s: %s: %s"),
                          {Printable(failed, PathLimit), texts::Tr("cannot create"), texts::ErrorText(code)});
    return false;
}

}  // namespace

std::optional<std::string> SettingsPath(const sys::Environment& env) {
    const std::optional<std::string> config = sys::ConfigHome(env);
    if (!config) return std::nullopt;
    return sys::JoinPath(sys::JoinPath(*config, sys::OwnFolderName()), "settings");
}

bool KeepsSettings(const Options& options) {
    // A replay shows a game as it was played and a headless run has no window: neither is the player's
    // own window, whose settings these are.
    return !options.Headless && !options.ScriptPath && !options.NoConfig;
}

SettingsFile ParseSettings(std::string path, std::string text) {
    SettingsFile file;
    file.Path = std::move(path);
    file.Text = std::move(text);
    Settings values;
    platform::SettingFlags seen{};
    std::string unknown;
    std::size_t number = 0;
    std::string fault;
    file.Exists = true;
    ForEachLine(WithoutMark(file.Text), [&](std::string_view raw) {
        ++number;
        if (!fault.empty()) return;
        const Line line = SplitLine(raw);
        if (line.Body.empty()) return;
        const std::string where = Place(file.Path) + ":" + std::to_string(number);
        const std::size_t equals = line.Body.find('=');
        const std::string_view key = Trim(line.Body.substr(0, equals));
        if (equals == std::string_view::npos || key.empty()) {
            fault = texts::Format(texts::Tr("%s: %s is not \"key = value\""), {where, Quoted(line.Body)});
            return;
        }
        const std::string_view value = Trim(line.Body.substr(equals + 1));
        const std::optional<std::size_t> index = FindKey(key);
        if (!index) {
            // A key of another version (or a typing error) spoils nothing else in the file.
            if (unknown.empty())
                unknown = texts::Format(texts::Tr("vrtulnik: %s: unknown setting %s; it is ignored"), {where, Quoted(key)});
            return;
        }
        // Two values for one key: which the player meant cannot be known.
        if (seen[*index]) {
            fault = texts::Format(texts::Tr("%s: %s is set twice"), {where, key});
            return;
        }
        seen[*index] = true;
        std::string expected;
        if (!Apply(SettingKeys[*index], value, values, expected))
            fault = texts::Format(texts::Tr("%s: %s: %s is not %s"), {where, key, Quoted(value), expected});
    });
    if (!fault.empty()) return Refused(std::move(file), fault);
    file.Values = values;
    file.Warning = std::move(unknown);
    return file;
}

SettingsFile ReadSettings(const std::string& path) {
    SettingsFile file;
    file.Path = path;
    // A pipe or a device under the name cannot stop the start: it is refused without being waited for.
    std::string text;
    int code = 0;
    switch (sys::ReadSmallFile(path, MaxSettingsSize, text, code)) {
    case sys::ReadOutcome::Read:
        break;
    case sys::ReadOutcome::Failed:
        // No file is the usual case: the window has not changed anything yet.
        if (code == ENOENT) return file;
        file.Exists = true;
        return Refused(std::move(file), texts::Format(texts::Tr("%s: %s: %s"),
                                                      {Place(path), texts::Tr("cannot read"), texts::ErrorText(code)}));
    case sys::ReadOutcome::NotRegular:
        file.Exists = true;
        return Refused(std::move(file), texts::Format(texts::Tr("%s: is not a regular file"), {Place(path)}));
    case sys::ReadOutcome::TooLarge:
        file.Exists = true;
        return Refused(std::move(file),
                       texts::Format(texts::Tr("%s: is larger than a settings file can be"), {Place(path)}));
    }
    return ParseSettings(path, std::move(text));
}

Settings WithCommandLine(const Settings& file, const Options& options) {
    Settings settings = file;
    // What the command line does not say, the file does.
    for (std::size_t i = 0; i < platform::SettingCount; ++i)
        if (options.WindowGiven[i])
            platform::SetValue(SettingKeys[i], settings, platform::ValueOf(SettingKeys[i], options.Window));
    return settings;
}

std::string SettingsText(std::string_view previous, const Settings& values) {
    std::string text;
    platform::SettingFlags written{};
    if (previous.starts_with(ByteOrderMark)) text = ByteOrderMark;
    previous = WithoutMark(previous);
    if (Blank(previous)) {
        text += NewFileHeader;
    } else {
        ForEachLine(previous, [&](std::string_view raw) {
            const Line line = SplitLine(raw);
            const std::size_t equals = line.Body.find('=');
            const std::optional<std::size_t> index =
                equals == std::string_view::npos ? std::nullopt : FindKey(Trim(line.Body.substr(0, equals)));
            if (!index) {
                text.append(raw);
                text += '\n';
                return;
            }
            // A second line for a key would make the file broken; the first one says it.
            if (written[*index]) return;
            written[*index] = true;
            text += KeyLine(SettingKeys[*index], values);
            if (!line.Comment.empty()) {
                text += ' ';
                text.append(line.Comment);
            }
            if (line.Cr) text += '\r';
            text += '\n';
        });
    }
    for (std::size_t i = 0; i < platform::SettingCount; ++i)
        if (InFile(SettingKeys[i]) && !written[i]) text += KeyLine(SettingKeys[i], values) + "\n";
    return text;
}

std::string MergeSettings(std::string_view previous, const platform::SettingFlags& changed, const Settings& values) {
    if (Blank(WithoutMark(previous))) return SettingsText(previous, values);
    std::string text;
    if (previous.starts_with(ByteOrderMark)) text = ByteOrderMark;
    previous = WithoutMark(previous);
    // Lines added at the end end as the file's first line does, so that a file written on Windows stays one.
    const std::size_t firstEnd = previous.find('\n');
    const bool crlf = firstEnd != std::string_view::npos && firstEnd > 0 && previous[firstEnd - 1] == '\r';
    const std::string_view lineEnd = crlf ? "\r\n" : "\n";
    platform::SettingFlags present{};
    std::size_t at = 0;
    while (at < previous.size()) {
        const std::size_t end = previous.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? previous.size() : end + 1;
        std::string line(previous.substr(at, stop - at));
        at = stop;
        // The line as the reader splits it: without its line end, what it says before "#", the key before "=".
        std::string_view content(line);
        if (content.ends_with('\n')) content.remove_suffix(1);
        if (content.ends_with('\r')) content.remove_suffix(1);
        const std::string_view body = content.substr(0, content.find('#'));
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos) {
            text += line;
            continue;
        }
        const std::optional<std::size_t> index = FindKey(Trim(body.substr(0, equals)));
        if (!index) {
            text += line;
            continue;
        }
        present[*index] = true;
        const SettingKey& key = SettingKeys[*index];
        // The value is what lies between "=" and the comment, without the spaces around it.
        const std::size_t valueStart = body.find_first_not_of(" \t", equals + 1);
        const std::size_t from = valueStart == std::string_view::npos ? body.size() : valueStart;
        const std::size_t to = valueStart == std::string_view::npos ? body.size() : body.find_last_not_of(" \t") + 1;
        const std::string_view old = body.substr(from, to - from);
        if (changed[*index] && !Says(key, old, values)) line.replace(from, to - from, ValueText(key, values, old));
        text += line;
    }
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        if (!changed[i] || present[i] || !InFile(SettingKeys[i])) continue;
        // A last line without its line end gets one; one that ends in a lone CR only needs the LF after it.
        if (!text.empty() && text.back() == '\r')
            text += '\n';
        else if (!text.empty() && text.back() != '\n')
            text += lineEnd;
        text += KeyLine(SettingKeys[i], values);
        text += lineEnd;
    }
    return text;
}

bool WriteSettings(const std::string& path, std::string_view text, std::string& error) {
    if (!MakeFoldersFor(path, error)) return false;
    OutputFile file;
    if (!file.Open(path, error)) return false;
    // A failed write is reported by Commit, which then leaves the old file as it was.
    file.Write(text);
    return file.Commit(error);
}

SettingsKeeper::SettingsKeeper(SettingsFile file, const Settings& inUse)
    : file_(std::move(file)), inUse_(inUse), toldKept_(file_.Keep) {}

bool SettingsKeeper::Changed(const Settings& now, std::string& error) {
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        const SettingKey& key = SettingKeys[i];
        const int value = platform::ValueOf(key, now);
        if (!InFile(key) || value == platform::ValueOf(key, inUse_)) continue;
        // A number the file could not hold again (a scale for a desktop larger than any the scale was made
        // for) is not kept.
        if (key.Kind == platform::SettingKind::Number && (value < key.Min || value > key.Max)) continue;
        platform::SetValue(key, mine_, value);
        pending_[i] = true;
    }
    inUse_ = now;
    if (pending_ == platform::SettingFlags{}) return true;
    // The lock lives beside the file, since the file itself is replaced by every write; its folder is made
    // first, as the file's would be.
    if (!MakeFoldersFor(file_.Path, error)) return false;
    const std::string lockPath = file_.Path + ".lock";
    sys::Handle lock = sys::NoHandle;
    if (const int code = sys::TakeLock(lockPath, LockWaitMs, lock); code != 0) {
        error = texts::Format(texts::Tr("%s: cannot lock: %s"), {Printable(lockPath, PathLimit), texts::ErrorText(code)});
        return false;
    }
    const bool merged = MergePending(error);
    sys::ReleaseLock(lock);
    return merged;
}

bool SettingsKeeper::MergePending(std::string& error) {
    // Whatever another window or the player wrote since this run last looked is the file's now.
    SettingsFile current = ReadSettings(file_.Path);
    if (current.Keep) {
        pending_ = {};
        const bool tell = !toldKept_;
        toldKept_ = true;
        if (tell) error = texts::Format(texts::Tr("%s; the window's changes are not written into it"), {current.Fault});
        file_ = std::move(current);
        return !tell;
    }
    toldKept_ = false;
    // A file that has gone (a tidy-up, a synchronising tool between its removal and its copy) comes back as
    // this run last knew it.
    if (!current.Exists && !file_.Keep) {
        current.Text = file_.Text;
        current.Values = file_.Values;
    }
    Settings values = current.Values;
    for (std::size_t i = 0; i < platform::SettingCount; ++i)
        if (pending_[i]) platform::SetValue(SettingKeys[i], values, platform::ValueOf(SettingKeys[i], mine_));
    if (values == current.Values) {
        pending_ = {};
        file_ = std::move(current);
        return true;
    }
    std::string text = MergeSettings(current.Text, pending_, values);
    // A failed write leaves the changes pending, so that the next change brings them along.
    if (!WriteSettings(file_.Path, text, error)) return false;
    pending_ = {};
    file_ = ParseSettings(file_.Path, std::move(text));
    return true;
}

WindowStart StartWindow(const Options& options, const sys::Environment& env) {
    WindowStart start;
    start.Values = WithCommandLine(Settings{}, options);
    if (!KeepsSettings(options)) return start;
    const std::optional<std::string> path = SettingsPath(env);
    // Without a home there is nowhere to keep anything: the window is the one of the defaults.
    if (!path) return start;
    SettingsFile file = ReadSettings(*path);
    start.Warning = file.Warning;
    start.Values = WithCommandLine(file.Values, options);
    start.Keeper.emplace(std::move(file), start.Values);
    return start;
}

std::string MouseSpeedWithoutCapture(const Options& options, const Settings& start) {
    // The speed scales the captured pointer's relative motion alone; an absolute pointer is where the desktop
    // puts it. Said rather than ignored, so that a player who asks for a speed knows it needs the capture.
    constexpr std::size_t speed = *platform::FindSettingKey("mouse-speed");
    if (!options.WindowGiven[speed] || options.Headless || start.Capture) return {};
    return std::string(
        texts::Tr("vrtulnik: --mouse-speed needs --capture (or capture = yes in the settings file) (see --help)"));
}

}  // namespace run
