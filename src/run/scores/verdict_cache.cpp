// SPDX-License-Identifier: MIT
#include "run/scores/verdict_cache.hpp"

#include <xxhash.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <type_traits>
#include <vector>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Tr;

// The first line names the program's version: another version's verdicts are not this build's.
constexpr std::string_view HeaderStart = "# vrtulnik verdicts ";
// Parse compares a file's whole first line with this one, so a new version starts with no
// verdicts.
constexpr std::string_view Header = "# vrtulnik verdicts " VRTULNIK_VERSION;
// A cache far larger than a thousand games' lines is no cache of this program's.
constexpr std::size_t LargestCache = 64u << 20;
// The game time and the frames, then the six figures of a report, in the order ReplayText writes
// them.
constexpr std::size_t ReplayFieldCount = 8;

// Fills the digits from the last to the first, four bits at a time, so the leading zeros stay: 255
// gives "00000000000000ff". ReadHex takes no other length.
std::string Hex(std::uint64_t value) {
    std::array<char, 16> digits{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        digits[digits.size() - 1 - i] = "0123456789abcdef"[value & 15u];
        value >>= 4;
    }
    return {digits.data(), digits.size()};
}

bool ReadHex(std::string_view text, std::uint64_t& value) {
    if (text.size() != 16) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end is compared too, because from_chars stops without an error at the first character
    // that is no digit.
    return error == std::errc{} && end == text.data() + text.size();
}

// The whole text must be one number in range: an empty text, "12x" and a number too large for 64
// bits are all refused.
bool ReadInt(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// A name or a reason kept on one line of its own field: tabs and line ends become blanks.
std::string OneField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

// Empty fields are kept, so a line with n separators gives n + 1 fields, and "a,,b" gives three.
// The fields are views into line and must not outlive the text behind it.
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return fields;
        line.remove_prefix(at + 1);
    }
}

// A replay of 5000 ms and 300 frames with 20 enemies, 10 hits, 40 shots, rates of 50 and 25 and 2
// lives is "5000,300,20,10,40,50,25,2". ReadReplay takes the numbers back by their place, so the
// two orders must change together.
std::string ReplayText(const std::optional<Replayed>& replay) {
    if (!replay) return "-";
    const ReportFigures& f = replay->Figures;
    std::string text = std::to_string(replay->GameTime) + "," + std::to_string(replay->Frames);
    for (const int n : {f.Enemies, f.Hits, f.Shots, f.EnemyRate, f.ShotRate, f.Lives}) text += "," + std::to_string(n);
    return text;
}

// Leaves replay untouched when it returns false; "-" is a good text that means no replay.
bool ReadReplay(std::string_view text, std::optional<Replayed>& replay) {
    if (text == "-") {
        replay.reset();
        return true;
    }
    const std::vector<std::string_view> fields = Split(text, ',');
    if (fields.size() != ReplayFieldCount) return false;
    std::array<std::int64_t, ReplayFieldCount> n{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!ReadInt(fields[i], n[i])) return false;
    // Negative times are refused before the casts below, which would turn -1 into a huge unsigned
    // number.
    if (n[0] < 0 || n[1] < 0) return false;
    // The figures are held as int, so a number that does not fit is refused here and not cut short
    // by the cast.
    for (std::size_t i = 2; i < n.size(); ++i)
        if (n[i] < INT32_MIN || n[i] > INT32_MAX) return false;
    Replayed r;
    r.GameTime = static_cast<std::uint64_t>(n[0]);
    r.Frames = static_cast<std::uint64_t>(n[1]);
    r.Figures = {static_cast<int>(n[2]), static_cast<int>(n[3]), static_cast<int>(n[4]),
                 static_cast<int>(n[5]), static_cast<int>(n[6]), static_cast<int>(n[7])};
    replay = r;
    return true;
}

std::string NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

template <typename T>
std::string Maybe(const std::optional<T>& value) {
    if (!value) return "-";
    // The choice is made at compile time, since std::to_string takes no string and the other
    // branch would not compile for one.
    if constexpr (std::is_same_v<T, std::string>) return *value;
    else return std::to_string(*value);
}

// The same six figures in the same order as ReplayText, without the two numbers before them;
// ReadGame relies on that.
std::string ReportText(const std::optional<ReportFigures>& report) {
    if (!report) return "-";
    std::string text;
    for (const int n : {report->Enemies, report->Hits, report->Shots, report->EnemyRate, report->ShotRate, report->Lives})
        text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

// What a recording says of itself, as words "key=value" apart by blanks; the taken-over file, which may
// hold blanks, has a field of its own.
std::string GameText(const KeptGame& game) {
    // ReadGame splits at each single blank, so no value may hold one, and a key added here needs a
    // branch there and a new count at its end.
    return "seed=" + std::to_string(game.Seed) + " adapter=" + std::string(platform::AdapterName(game.GameAdapter)) +
           " date=" + std::to_string(static_cast<std::int64_t>(game.Date)) + " last=" + std::to_string(game.LastEventTime) +
           " cut=" + (game.Cut ? "1" : "0") + " quit=" + (game.EndedByQuit ? "1" : "0") + " exit=" + Maybe(game.Exit) +
           " report=" + ReportText(game.Report) + " daily=" + Maybe(game.Daily) + " resumed=" + Maybe(game.ResumedAt) +
           " taken=" + (game.TakenOver ? std::to_string(game.TakenOver->Frame) : std::string("-"));
}

bool ReadUnsigned(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// The words are known by their keys, so their order does not matter, but an unknown key fails the
// line. On false, game may be filled in part and must be thrown away, as Parse does.
bool ReadGame(std::string_view words, std::string_view takenFile, KeptGame& game) {
    game.Readable = true;
    std::size_t seen = 0;
    for (const std::string_view word : Split(words, ' ')) {
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view key = word.substr(0, equals);
        const std::string_view value = word.substr(equals + 1);
        std::uint64_t u = 0;
        std::int64_t i = 0;
        ++seen;
        if (key == "seed") {
            if (!ReadUnsigned(value, game.Seed)) return false;
        } else if (key == "adapter") {
            // Checked first, since the line below would take every word but "vga" for EGA.
            if (value != "vga" && value != "ega") return false;
            game.GameAdapter = value == "vga" ? platform::Adapter::Vga : platform::Adapter::Ega;
        } else if (key == "date") {
            if (!ReadInt(value, i)) return false;
            game.Date = static_cast<std::time_t>(i);
        } else if (key == "last") {
            if (!ReadUnsigned(value, game.LastEventTime)) return false;
        } else if (key == "cut" || key == "quit") {
            if (value != "0" && value != "1") return false;
            (key == "cut" ? game.Cut : game.EndedByQuit) = value == "1";
        } else if (key == "exit") {
            if (value != "-") {
                if (!ReadInt(value, i) || i < INT32_MIN || i > INT32_MAX) return false;
                game.Exit = static_cast<int>(i);
            }
        } else if (key == "report") {
            if (value != "-") {
                std::optional<Replayed> figures;
                // The two zeros stand in for the game time and the frames, so that ReadReplay can
                // check the six figures: "20,10,40,50,25,2" is read as "0,0,20,10,40,50,25,2".
                // With "-" ruled out above, figures holds a value whenever the call succeeds.
                if (!ReadReplay("0,0," + std::string(value), figures)) return false;
                game.Report = figures->Figures;
            }
        } else if (key == "daily") {
            if (value != "-") game.Daily = std::string(value);
        } else if (key == "resumed") {
            if (value != "-") {
                if (!ReadUnsigned(value, u)) return false;
                game.ResumedAt = u;
            }
        } else if (key == "taken") {
            if (value != "-") {
                if (!ReadUnsigned(value, u)) return false;
                // The word gives the frame alone; the file's name comes from the line's last
                // field, where blanks do no harm.
                game.TakenOver = TakenOverFrom{std::string(takenFile), u};
            }
        } else {
            return false;
        }
    }
    // GameText writes eleven words, so a line with fewer or more is refused.
    return seen == 11;
}

}  // namespace

std::uint64_t ContentHash(std::string_view text) {
    // The hashes are written to the cache's file, so another seed or function would make every
    // recording kept there look unknown.
    return XXH64(text.data(), text.size(), 0);
}

std::optional<std::string> VerdictCacheFile(const sys::Environment& env) {
    const std::optional<std::string> state = sys::StateHome(env);
    if (!state) return std::nullopt;
    return sys::JoinPath(sys::JoinPath(*state, sys::OwnFolderName()), "verdicts");
}

VerdictCache VerdictCache::Parse(std::string_view text, std::string& warning) {
    VerdictCache cache;
    warning.clear();
    const std::size_t firstEnd = text.find('\n');
    const std::string_view first = text.substr(0, firstEnd);
    if (!first.starts_with(HeaderStart)) {
        // An empty file is taken as an empty cache, without a warning.
        if (!text.empty()) warning = Tr("the verdicts kept are not readable; every game is verified again");
        return cache;
    }
    // Another version's file is no fault: its verdicts are simply given again.
    if (first != Header || firstEnd == std::string_view::npos) return cache;
    text.remove_prefix(firstEnd + 1);
    std::size_t broken = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its end was cut while it was written by hand or by another program.
        if (end == std::string_view::npos) {
            ++broken;
            break;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::vector<std::string_view> fields = Split(line, '\t');
        std::uint64_t hash = 0;
        KnownGame entry;
        // The order of these tests matters: the count comes first, so that the fields up to the
        // seventh exist when they are read.
        if (fields.size() != 7 || !ReadHex(fields[0], hash) || !ReadReplay(fields[2], entry.Given.Replay) ||
            !ReadGame(fields[5], fields[6], entry.Game)) {
            ++broken;
            continue;
        }
        // A verified game needs its replay's figures, so "verified" with "-" counts as broken,
        // while "not-verified" may stand without a replay.
        if (fields[1] == "verified" && entry.Given.Replay) {
            entry.Given.Is = Standing::Verified;
        } else if (fields[1] == "not-verified") {
            entry.Given.Is = Standing::NotVerified;
        } else {
            ++broken;
            continue;
        }
        entry.Given.Why = std::string(fields[4]);
        entry.Game.Path = std::string(fields[3]);
        // Of two lines with the same hash the later one wins. The entry goes in directly and not
        // through Put, so a cache just read does not count as changed.
        cache.entries_[hash] = std::move(entry);
    }
    if (broken != 0) warning = Tr("some of the verdicts kept are not readable; those games are verified again");
    return cache;
}

VerdictCache VerdictCache::Load(const std::string& path, std::string& warning) {
    std::string text;
    int code = 0;
    switch (sys::ReadSmallFile(path, LargestCache, text, code)) {
    case sys::ReadOutcome::Read: return Parse(text, warning);
    case sys::ReadOutcome::Failed:
        warning.clear();
        // No file at all is what a first run finds, so only other failures are told.
        if (code != ENOENT)
            warning = Format(Tr("%s: cannot read the verdicts kept: %s"), {Printable(path, PathLimit), texts::ErrorText(code)});
        return {};
    case sys::ReadOutcome::NotRegular:
    case sys::ReadOutcome::TooLarge: break;
    }
    warning = Tr("the verdicts kept are not readable; every game is verified again");
    return {};
}

// Gives a copy, which stays good when Put or KeepOnly changes the cache afterwards.
std::optional<KnownGame> VerdictCache::Find(std::uint64_t hash) const {
    const auto found = entries_.find(hash);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

void VerdictCache::Put(std::uint64_t hash, const KeptGame& game, const Verdict& verdict) {
    // A file that could not be read, or a replay that could not run, is judged again next time: the fault
    // may be gone by then.
    if (verdict.Is == Standing::Unreadable) return;
    // A day's name is a date, one word; a game that says otherwise is read again each time, not kept here.
    if (game.Daily && game.Daily->find_first_of(" \t\r\n") != std::string::npos) return;
    KnownGame known{game, verdict};
    // The error has no field in the file, so it is dropped here too, and an entry is the same
    // before a save and after a load.
    known.Game.Error.clear();
    entries_[hash] = std::move(known);
    // Set even when the same verdict is put again; the old and the new are not compared.
    changed_ = true;
}

std::string VerdictCache::Text() const {
    std::string text(Header);
    text += '\n';
    // The map goes by ascending hash, so the same entries give the same text in whatever order
    // they were put.
    for (const auto& [hash, entry] : entries_) {
        // Seven fields with six tabs between them. The free texts pass through OneField, since a
        // tab or a line end inside one would shift the fields or split the line when Parse reads
        // it back. The path is cut to the file's name.
        text += Hex(hash) + "\t" + (entry.Given.Is == Standing::Verified ? "verified" : "not-verified") + "\t" +
                ReplayText(entry.Given.Replay) + "\t" + OneField(NameOf(entry.Game.Path)) + "\t" +
                OneField(entry.Given.Why) + "\t" + GameText(entry.Game) + "\t" +
                OneField(entry.Game.TakenOver ? entry.Game.TakenOver->File : std::string()) + "\n";
    }
    return text;
}

bool VerdictCache::Save(const std::string& path, std::string& error) const {
    std::string failed;
    // The folder comes before the file, which could not be opened without it; mode 0700 lets the
    // owner alone in. The error names the folder that failed, which may be one further up than the
    // file's own.
    if (const int code = sys::MakeFolders(sys::FolderOf(path), 0700, failed); code != 0) {
        error = Format(Tr("%s: cannot make the folder: %s"), {Printable(failed, PathLimit), texts::ErrorText(code)});
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error)) return false;
    file.Write(Text());
    // Commit has the last word: success is reported only when it succeeds, and otherwise it is
    // handed error to fill.
    return file.Commit(error);
}

}  // namespace run
