// SPDX-License-Identifier: MIT
// The script reader on any text: it either fails with one printable line naming the file and the
// line, or gives events that its own writer turns back into the same script.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "run/recordings/script.hpp"

namespace {

constexpr std::string_view FileName = "fuzz.script";

// Aborting makes libFuzzer count the input as a crash and keep it; the callers rely on this not
// returning.
[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "script reader: %s\n", what.c_str());
    std::abort();
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and fail as control
// characters. A line feed (0x0A) fails too, so this also proves the text is one line.
bool Printable(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) return false;
    return true;
}

void CheckEvents(const run::Script& script) {
    std::uint64_t last = 0;
    for (const platform::InputEvent& e : script.Events) {
        // Equal times pass; only a step back fails.
        if (e.Time < last) Broken("event times go back");
        last = e.Time;
        // Each of the three flags is true for kinds it does not concern, so one test can join
        // them.
        const bool inRange = (e.Kind != platform::EventKind::Down && e.Kind != platform::EventKind::Up) || e.A < 3;
        const bool keyInRange = e.Kind != platform::EventKind::Key || (e.A >= 1 && e.A <= 255);
        const bool scanInRange = e.Kind != platform::EventKind::Extended || e.A <= 255;
        if (!inRange || !keyInRange || !scanInRange) Broken("an event argument out of its range: " + run::FormatEvent(e));
    }
}

// The script as a recording would write it.
std::string Written(const run::Script& script) {
    std::string text;
    // An unset seed or adapter gets no line, so it must read back as unset.
    if (script.Seed) text += "seed " + std::to_string(*script.Seed) + "\n";
    if (script.ScriptAdapter) text += "adapter " + std::string(platform::AdapterName(*script.ScriptAdapter)) + "\n";
    for (const platform::InputEvent& e : script.Events) text += run::FormatEvent(e) + "\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const run::ScriptResult result = run::ParseScript(text, FileName);
    if (!result.Ok) {
        if (!result.Error.starts_with(std::string(FileName) + ":")) Broken("error without the file name: " + result.Error);
        // The name has 11 characters, so an error of 12 is just "fuzz.script:" with no message.
        if (result.Error.size() <= FileName.size() + 1) Broken("an empty error");
        if (!Printable(result.Error)) Broken("an error that is not one printable line");
        return 0;
    }
    CheckEvents(result.Value);

    // The fuzzed text is never compared with this writing, only the values parsed from each.
    const std::string written = Written(result.Value);
    const run::ScriptResult again = run::ParseScript(written, FileName);
    if (!again.Ok) Broken("its own writing is rejected: " + again.Error);
    if (again.Value.Seed != result.Value.Seed || again.Value.ScriptAdapter != result.Value.ScriptAdapter ||
        again.Value.Events != result.Value.Events)
        Broken("its own writing reads back differently");
    // Compares text, so it also catches a difference in FormatEvent's output that the events' own
    // comparison would miss.
    if (Written(again.Value) != written) Broken("writing is not stable");
    return 0;
}
