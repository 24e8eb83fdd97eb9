// SPDX-License-Identifier: MIT
#include "run/recordings/script.hpp"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/pc_keys.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

// Counted in bytes without the line end. Line checks it for finished lines and Feed for one whose
// end has not arrived, so a file with no line ends cannot grow pending_ without bound.
constexpr std::size_t MaxLineLength = 4096;
// The first and last lines of a file that --record wrote.
constexpr std::string_view RecordingStart = "# vrtulnik recording";
// Compared with the whole last line, so a trailing space is enough to make a recording count as
// cut.
constexpr std::string_view RecordingEnd = "# end of recording";
// Times are held unsigned, but stop at the largest signed 64-bit value, so a reader may convert
// one to signed without it turning negative.
constexpr std::uint64_t MaxTime = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// The largest value of 16 bits, so the casts to std::uint16_t in Event lose nothing.
constexpr std::uint64_t MaxCoordinate = 65535;
// A recording carries the seed the game really used, which is the time of day in milliseconds when none
// was given; the header therefore takes any 64-bit seed, as --seed does.
constexpr std::uint64_t MaxSeed = std::numeric_limits<std::uint64_t>::max();

namespace pc = platform::pc;
using texts::Format;
using texts::Tr;

// One row serves both directions: Key looks up Name to get the event, FormatEvent looks up Kind
// and Code to get the name. Both take the first match, so a name, or a pair of Kind and Code, must
// not occur twice.
struct NamedKey {
    std::string_view Name;
    platform::EventKind Kind;
    std::uint16_t Code;
};

constexpr NamedKey Character(std::string_view name, std::uint8_t code) {
    return {name, platform::EventKind::Key, code};
}

constexpr NamedKey Extended(std::string_view name, std::uint8_t scan) {
    return {name, platform::EventKind::Extended, scan};
}

// Keys a script names rather than spells; the extended ones carry the PC scan code.
constexpr std::array<NamedKey, 25> NamedKeys{{
    Character("space", pc::Space), Character("esc", pc::Esc), Character("enter", pc::Enter),
    Character("backspace", pc::Backspace), Character("tab", pc::Tab),
    Extended("up", pc::Up), Extended("down", pc::Down), Extended("left", pc::Left), Extended("right", pc::Right),
    Extended("home", pc::Home), Extended("end", pc::End), Extended("pgup", pc::PgUp), Extended("pgdn", pc::PgDn),
    Extended("ins", pc::Ins), Extended("del", pc::Del),
    Extended("f1", pc::F1), Extended("f2", pc::F2), Extended("f3", pc::F3), Extended("f4", pc::F4),
    Extended("f5", pc::F5), Extended("f6", pc::F6), Extended("f7", pc::F7), Extended("f8", pc::F8),
    Extended("f9", pc::F9), Extended("f10", pc::F10),
}};

// The position is the button number kept in InputEvent::A ("right" reads as 1, and 1 is written as
// "right"), so reordering changes what existing scripts mean.
constexpr std::array<std::string_view, 3> ButtonNames{"left", "right", "middle"};
// Used only to decide on the lower-case hint; the comparisons in Parser::Event decide what is
// accepted, so a new event belongs in both places.
constexpr std::array<std::string_view, 5> EventNames{"move", "down", "up", "key", "quit"};

// A character that stands for itself after "key": printable, not a space, and not '#', which would
// start a comment.
bool IsPlainKey(std::uint16_t c) {
    // Takes the full 16 bits, so a code such as 353 fails the range test instead of being cut down
    // to 'a' (97).
    return c >= 33 && c <= 126 && c != '#';
}

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (const std::string_view n : names)
        if (n == name) return true;
    return false;
}

// The result points into the constant table, so it stays valid; null when no name matches. The
// match is case-sensitive.
const NamedKey* FindNamedKey(std::string_view name) {
    for (const NamedKey& k : NamedKeys)
        if (k.Name == name) return &k;
    return nullptr;
}

// Reads a script line by line, however the text arrives, so that a file is checked as it is read and a
// huge or binary one stops at its first bad line.
class Parser {
public:
    // comments is kept by reference and must outlive the parser. The file name is made printable
    // once here, because every error text starts with it.
    Parser(std::string_view fileName, CutRecording cut, const CommentReader& comments)
        : fileName_(Printable(fileName, std::string_view::npos)), cut_(cut), comments_(comments) {}

    // Takes the next piece of the text; false once a fault has been found (later pieces are not needed).
    bool Feed(std::string_view chunk) {
        // Each pass takes one line. A line that lies whole in the chunk is parsed in place; only
        // one split between chunks is copied. Given "12 qu" and then "it\n5", the first call
        // stores "12 qu", and the second parses "12 quit" and leaves "5" waiting.
        while (!failed_ && !chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            if (end == std::string_view::npos) {
                pending_.append(chunk);
                // One byte of grace for the '\r' of a CRLF line end that has not arrived yet.
                if (pending_.size() > MaxLineLength + 1) {
                    // A line is otherwise counted when its end arrives, so this unfinished one
                    // must be counted here for the error to name it.
                    ++lineNumber_;
                    return Fail(Tr("line longer than 4096 characters"));
                }
                return true;
            }
            ++lineNumber_;
            if (pending_.empty()) {
                // The result can be ignored: a fault sets failed_, which ends the loop.
                Line(chunk.substr(0, end));
            } else {
                pending_.append(chunk.substr(0, end));
                Line(pending_);
                // Cleared only after Line returns, since the tokens are views into this buffer
                // while it runs.
                pending_.clear();
            }
            chunk.remove_prefix(end + 1);
        }
        return !failed_;
    }

    // Call once, after the last Feed: it moves the script out. Only a parsed first line sets
    // recording_, so a file of a single unended line is still read as a last line below, even with
    // CutRecording::Replay.
    ScriptResult Finish() {
        // The recorder ends every line it writes, so a recording's unended last line is where it was cut.
        if (recording_ && cut_ == CutRecording::Replay) pending_.clear();
        // A last line without a line end still counts.
        if (!failed_ && !pending_.empty()) {
            ++lineNumber_;
            Line(pending_);
            pending_.clear();
        }
        // A recording says where it ends, so one cut short is not replayed as if it were whole.
        if (!failed_ && recording_ && lastLine_ != RecordingEnd && cut_ == CutRecording::Refuse)
            Fail(Format(Tr("recording cut short (its last line is not '%s')"), {RecordingEnd}));
        // A fault gives back an empty script, never the events read before it.
        if (failed_) return {false, {}, error_};
        script_.Recording = recording_;
        // True only with CutRecording::Replay, as Refuse has already failed for such a recording.
        script_.Cut = recording_ && lastLine_ != RecordingEnd;
        return {true, std::move(script_), {}};
    }

    // Fails for the file as a whole rather than for one of its lines.
    ScriptResult FileFault(std::string_view what) const {
        return {false, {}, fileName_ + ": " + std::string(what)};
    }

private:
    // Returns false so that callers can fail and return in one statement. Feed and Finish do no
    // more parsing once failed_ is set, so the first fault is the one reported.
    bool Fail(std::string_view what) {
        failed_ = true;
        error_ = fileName_ + ":" + std::to_string(lineNumber_) + ": " + std::string(what);
        return false;
    }

    // Handles one line without its '\n'; lineNumber_ must already count it. The '\r' goes first,
    // so that 4096 characters with a CRLF end still fit.
    bool Line(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > MaxLineLength) return Fail(Tr("line longer than 4096 characters"));
        if (line.find('\0') != std::string_view::npos) return Fail(Tr("line contains a NUL byte"));
        // Must come before lastLine_ is set, so that a recording holding nothing but its first
        // line has that as its last one.
        if (lineNumber_ == 1 && line == RecordingStart) recording_ = true;
        // Blank lines are passed over, so empty lines after the trailer do not make a recording
        // look cut. This runs before comments are removed because the trailer is itself a comment.
        // The text is copied, as line points into a buffer that will be reused.
        if (recording_ && line.find_first_not_of(" \t") != std::string_view::npos) lastLine_ = line;
        // Only a comment that has the line to itself is handed on, starting at its '#'; the one in
        // "5 quit # note" is not.
        if (const std::size_t first = line.find_first_not_of(" \t");
            comments_ && first != std::string_view::npos && line[first] == '#')
            comments_(line.substr(first));
        // A '#' ends the line even inside a word, which is why that key has to be written "key
        // char 35".
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        // The tokens are views into line and hold only until this call returns; the vector is a
        // member so that Header, Event, Key and the error texts can read them.
        tokens_.clear();
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t start = line.find_first_not_of(" \t", at);
            if (start == std::string_view::npos) break;
            std::size_t end = line.find_first_of(" \t", start);
            if (end == std::string_view::npos) end = line.size();
            tokens_.push_back(line.substr(start, end - start));
            at = end;
        }
        if (tokens_.empty()) return true;
        if (tokens_[0] == "seed" || tokens_[0] == "adapter") return Header();
        return Event();
    }

    // Rebuilt from the tokens, so an error shows the line with single spaces and without its
    // comment.
    std::string Joined() const {
        std::string out;
        for (const std::string_view t : tokens_) {
            if (!out.empty()) out += ' ';
            out.append(t);
        }
        return out;
    }

    bool WrongForm(std::string_view form) {
        return Fail(Format(Tr("%s is not %s"), {Quoted(Joined()), form}));
    }

    // Parses a number into value, or fails naming the field and the allowed range.
    bool Number(std::string_view field, std::string_view text, std::uint64_t min, std::uint64_t max,
                std::uint64_t& value) {
        // ParseDecimal is given only the maximum; the minimum is checked here. Both ends share one
        // message, so 0 for "key char" and 300 are each reported against 1..255.
        switch (ParseDecimal(text, max, value)) {
        case DecimalStatus::NotANumber:
            return Fail(Format(Tr("%s %s is not a number"), {field, Quoted(text)}));
        case DecimalStatus::TooLarge:
            break;
        case DecimalStatus::Ok:
            if (value >= min) return true;
            break;
        }
        return Fail(Format(Tr("%s %s is out of range %s..%s"),
                           {field, Printable(text), std::to_string(min), std::to_string(max)}));
    }

    // Headers must precede all events. Lines are numbered from 1, so 0 in seedLine_ or
    // adapterLine_ means not given yet.
    bool Header() {
        if (sawEvent_) return Fail(Format(Tr("header line %s after the first event"), {Quoted(Joined())}));
        if (tokens_[0] == "seed") {
            if (tokens_.size() != 2) return WrongForm("seed N");
            if (seedLine_ != 0) return Fail(Format(Tr("seed given twice (first on line %s)"), {std::to_string(seedLine_)}));
            std::uint64_t seed = 0;
            if (!Number("seed", tokens_[1], 0, MaxSeed, seed)) return false;
            script_.Seed = seed;
            seedLine_ = lineNumber_;
            return true;
        }
        if (tokens_.size() != 2) return WrongForm("adapter vga|ega");
        if (adapterLine_ != 0)
            return Fail(Format(Tr("adapter given twice (first on line %s)"), {std::to_string(adapterLine_)}));
        if (tokens_[1] == "vga") {
            script_.ScriptAdapter = platform::Adapter::Vga;
        } else if (tokens_[1] == "ega") {
            script_.ScriptAdapter = platform::Adapter::Ega;
        } else {
            return Fail(Format(Tr("adapter %s is not vga or ega"), {Quoted(tokens_[1])}));
        }
        adapterLine_ = lineNumber_;
        return true;
    }

    // Nothing is stored until the whole line has been accepted, so a rejected line changes neither
    // the events nor lastTime_.
    bool Event() {
        const std::string_view timeText = tokens_[0];
        std::uint64_t time = 0;
        // A sign counts as numeric so that "-5" gets the error about numbers rather than the one
        // about a missing time or header.
        const bool looksNumeric = timeText[0] == '+' || timeText[0] == '-' || (timeText[0] >= '0' && timeText[0] <= '9');
        if (!looksNumeric) return Fail(Format(Tr("expected a time or a header (seed, adapter), got %s"), {Quoted(timeText)}));
        if (!Number("time", timeText, 0, MaxTime, time)) return false;
        // Equal times are allowed, and such events keep their order in the file: after 100,
        // another 100 passes and 99 fails.
        if (sawEvent_ && time < lastTime_)
            return Fail(Format(Tr("time %s goes back before %s"), {std::to_string(time), std::to_string(lastTime_)}));
        if (tokens_.size() < 2) return WrongForm("TIME EVENT [ARGS]");

        platform::InputEvent event;
        event.Time = time;
        const std::string_view name = tokens_[1];
        if (name == "move") {
            if (tokens_.size() != 4) return WrongForm("TIME move X Y");
            std::uint64_t x = 0, y = 0;
            if (!Number("x", tokens_[2], 0, MaxCoordinate, x) || !Number("y", tokens_[3], 0, MaxCoordinate, y))
                return false;
            event.Kind = platform::EventKind::Move;
            event.A = static_cast<std::uint16_t>(x);
            event.B = static_cast<std::uint16_t>(y);
        } else if (name == "down" || name == "up") {
            if (tokens_.size() != 3) return WrongForm(name == "down" ? "TIME down BUTTON" : "TIME up BUTTON");
            std::size_t button = 0;
            while (button < ButtonNames.size() && ButtonNames[button] != tokens_[2]) ++button;
            if (button == ButtonNames.size())
                return Fail(Format(Tr("unknown button %s (left, right or middle)"), {Quoted(tokens_[2])}));
            event.Kind = name == "down" ? platform::EventKind::Down : platform::EventKind::Up;
            event.A = static_cast<std::uint16_t>(button);
        } else if (name == "key") {
            if (!Key(event)) return false;
        } else if (name == "quit") {
            if (tokens_.size() != 2) return WrongForm("TIME quit");
            event.Kind = platform::EventKind::Quit;
        } else {
            // "Quit" gets the hint because "quit" exists; "jump" does not.
            return Fail(Format(Tr("unknown event %s"), {Quoted(name)}) + LowerCaseHint(Contains(EventNames, Lowered(name))));
        }
        sawEvent_ = true;
        lastTime_ = time;
        script_.Events.push_back(event);
        return true;
    }

    // Fills in Kind and A; Time is already set. The token count is checked in two steps, because
    // the third token decides whether a fourth is needed.
    bool Key(platform::InputEvent& event) {
        if (tokens_.size() < 3) return WrongForm("TIME key NAME");
        const std::string_view key = tokens_[2];
        if (key == "char" || key == "scan") {
            const bool raw = key == "char";
            if (tokens_.size() != 4) return WrongForm(raw ? "TIME key char N" : "TIME key scan N");
            std::uint64_t code = 0;
            // Character 0 would be read as the first half of an extended key, so it is spelled as a scan code.
            if (!Number(key, tokens_[3], raw ? 1 : 0, 255, code)) return false;
            event.Kind = raw ? platform::EventKind::Key : platform::EventKind::Extended;
            event.A = static_cast<std::uint16_t>(code);
            return true;
        }
        if (tokens_.size() != 3) return WrongForm("TIME key NAME");
        // A single digit is the key with that digit on it: "key 5" gives code 53, while code 5 is
        // written "key char 5".
        if (key.size() == 1 && IsPlainKey(static_cast<unsigned char>(key[0]))) {
            event.Kind = platform::EventKind::Key;
            event.A = static_cast<unsigned char>(key[0]);
            return true;
        }
        if (const NamedKey* named = FindNamedKey(key)) {
            event.Kind = named->Kind;
            event.A = named->Code;
            return true;
        }
        const std::string lower = Lowered(key);
        return Fail(Format(Tr("unknown key name %s"), {Quoted(key)}) +
                    LowerCaseHint(FindNamedKey(lower) != nullptr || lower == "char" || lower == "scan"));
    }

    static std::string LowerCaseHint(bool wouldMatch) {
        return wouldMatch ? std::string(Tr(" (names are lower case)")) : std::string();
    }

    std::string fileName_;
    CutRecording cut_;
    const CommentReader& comments_;
    // The start of a line whose end has not arrived; empty between lines.
    std::string pending_;
    std::vector<std::string_view> tokens_;
    std::uint64_t lineNumber_ = 0;
    std::uint64_t seedLine_ = 0;
    std::uint64_t adapterLine_ = 0;
    std::uint64_t lastTime_ = 0;
    bool sawEvent_ = false;
    bool recording_ = false;
    // The last line that is not blank, kept only for a recording; Finish compares it with
    // RecordingEnd.
    std::string lastLine_;
    bool failed_ = false;
    std::string error_;
    Script script_;
};

}  // namespace

// The whole text goes in as one piece. Feed's result is not needed, as Finish reports any fault it
// found.
ScriptResult ParseScript(std::string_view text, std::string_view fileName, CutRecording cut,
                         const CommentReader& comments) {
    Parser parser(fileName, cut, comments);
    parser.Feed(text);
    return parser.Finish();
}

// Feeds the file in pieces of 64 KiB, so a line may be split at any byte. Opening and reading
// faults name the file alone; faults in the text also carry a line number.
ScriptResult LoadScript(const std::string& path, CutRecording cut, const CommentReader& comments) {
    Parser parser(path, cut, comments);
    int code = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(sys::OpenToRead(path, code), &std::fclose);
    if (!file) return parser.FileFault(Format(Tr("cannot open: %s"), {texts::ErrorText(code)}));
    // Opening a directory for reading succeeds here; only the read would fail, with a vaguer message.
    if (sys::IsFolder(file.get())) return parser.FileFault(Tr("is a directory"));

    std::array<char, 65536> buffer;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (got > 0 && !parser.Feed(std::string_view(buffer.data(), got))) return parser.Finish();
        // A short read means either the end of the file or an error, which ferror tells apart
        // below. That test comes before Finish, so a partly read file is not taken for a complete
        // script.
        if (got < buffer.size()) break;
    }
    if (std::ferror(file.get())) return parser.FileFault(Format(Tr("cannot read: %s"), {texts::ErrorText(errno)}));
    return parser.Finish();
}

// The line end matters: with CutRecording::Replay, Finish drops a recording's unended last line.
std::string FormatScriptTrailer() {
    return std::string(RecordingEnd) + "\n";
}

// The inverse of Parser::Event, without a line end. A Move at 1200 to 5, 7 gives "1200 move 5 7".
std::string FormatEvent(const platform::InputEvent& event) {
    std::string line = std::to_string(event.Time) + " ";
    switch (event.Kind) {
    case platform::EventKind::Move:
        return line + "move " + std::to_string(event.A) + " " + std::to_string(event.B);
    case platform::EventKind::Down:
    case platform::EventKind::Up:
        line += event.Kind == platform::EventKind::Down ? "down " : "up ";
        assert(event.A < ButtonNames.size());
        // A button the script cannot name is written as a number, which reading rejects, rather than as
        // some other button.
        if (event.A < ButtonNames.size()) return line + std::string(ButtonNames[event.A]);
        return line + std::to_string(event.A);
    case platform::EventKind::Key:
    case platform::EventKind::Extended: {
        // Names are tried first, then a plain character, then a number: code 97 gives "key a", and
        // '#' gives "key char 35". Kind is compared too, since a character and a scan code can
        // share a number.
        for (const NamedKey& k : NamedKeys)
            if (k.Kind == event.Kind && k.Code == event.A) return line + "key " + std::string(k.Name);
        if (event.Kind == platform::EventKind::Key && IsPlainKey(event.A))
            return line + "key " + std::string(1, static_cast<char>(event.A));
        return line + (event.Kind == platform::EventKind::Key ? "key char " : "key scan ") + std::to_string(event.A);
    }
    case platform::EventKind::Quit:
        return line + "quit";
    }
    return line + "quit";
}

// The order is required: the parser recognises a recording only by its first line, and accepts
// seed and adapter only before the first event.
std::string FormatScriptHeader(std::uint64_t seed, platform::Adapter adapter) {
    return std::string(RecordingStart) + "\nseed " + std::to_string(seed) + "\nadapter " + std::string(AdapterName(adapter)) +
           "\n";
}

}  // namespace run
