// SPDX-License-Identifier: MIT
// The recording information (--info) on any text: it either fails with the script reader's one printable
// line, or says what the text holds in "key: value" lines of the known keys, in their order, each one
// printable line, with the events the script reader finds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/files/plain_text.hpp"
#include "run/recordings/recording_info.hpp"
#include "run/recordings/script.hpp"

namespace {

constexpr std::string_view FileName = "fuzz.rec";
// Every key --info may print, in the order it prints them.
constexpr std::array<std::string_view, 16> Keys{
    "file", "kind", "vrtulnik-version", "host", "os", "date", "daily", "command", "address",
    "seed", "adapter", "events", "game-time", "report", "exit", "end",
};
// The lines every text has end with game-time, the thirteenth key.
constexpr std::size_t AlwaysThere = 13;

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "recording information: %s\n", what.c_str());
    std::abort();
}

// True when line has nothing a message escapes: no control byte, no broken UTF-8, no reordering character.
bool Shown(std::string_view line) {
    return run::Printable(line, std::string_view::npos) == line;
}

void CheckLines(std::string_view text, const run::ScriptResult& parsed) {
    if (!text.ends_with('\n')) Broken("the text does not end with a line end");
    std::size_t nextKey = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (!Shown(line)) Broken("a line a terminal would act on: " + run::Printable(line, 200));
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos) Broken("a line without a key: " + run::Printable(line, 200));
        const std::string_view key = line.substr(0, colon);
        std::size_t at = nextKey;
        while (at < Keys.size() && Keys[at] != key) ++at;
        if (at == Keys.size()) Broken("an unknown key, a key twice or out of its order: " + std::string(key));
        nextKey = at + 1;
        const std::string_view value = line.substr(colon + 2);
        if (key == "file" && value != FileName) Broken("the file is not named as given");
        if (key == "kind" && value != "script" && value != "recording") Broken("a kind of neither");
        if (key == "events" && value != std::to_string(parsed.Value.Events.size()))
            Broken("the events are not the script reader's");
        if (key == "end" && !parsed.Value.Cut) Broken("an end line for a whole script");
    }
    if (nextKey < AlwaysThere) Broken("the lines every text has are missing");
    if (parsed.Value.Cut && !text.ends_with("(--allow-cut replays it up to the cut)\n")) Broken("a cut not said last");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const run::InfoResult info = run::DescribeText(text, FileName);
    const run::ScriptResult parsed = run::ParseScript(text, FileName, run::CutRecording::Replay);
    if (info.Ok != parsed.Ok) Broken("the information and the script reader disagree on the text");
    if (!info.Ok) {
        if (info.Error != parsed.Error) Broken("an error other than the script reader's: " + info.Error);
        if (!info.Error.starts_with(std::string(FileName) + ":")) Broken("an error without the file's name");
        if (info.Error.find('\n') != std::string::npos || !Shown(info.Error)) Broken("an error that is not one line");
        return 0;
    }
    CheckLines(info.Text, parsed);
    return 0;
}
