// SPDX-License-Identifier: MIT
// The settings file's reader and the window's merge on any text. A file is broken (the defaults, one
// printable line naming the file) or good; into a good one the window's change of any of its keys merges so
// that it reads back with exactly that change, the same warning, every other line byte for byte, and a
// second merge of the same change alters nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine_settings.hpp"
#include "run/options/settings.hpp"

namespace {

constexpr std::string_view FileName = "fuzz.settings";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

using platform::SettingKey;
using platform::SettingKeys;

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "settings reader: %s\n", what.c_str());
    std::abort();
}

bool Printable(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) return false;
    return true;
}

bool InFile(const SettingKey& key) {
    return (key.Kept & platform::KeptInFile) != 0;
}

// The lines of text, each with its line end; the last may have none.
std::vector<std::string_view> Pieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
        pieces.push_back(text.substr(at, stop - at));
        at = stop;
    }
    return pieces;
}

// A value of key other than the one settings holds, in the key's range.
int Other(const SettingKey& key, const run::Settings& settings) {
    const int value = platform::ValueOf(key, settings);
    if (key.Kind == platform::SettingKind::YesNo) return value != 0 ? 0 : 1;
    return value < key.Max ? value + 1 : key.Min;
}

bool Blank(std::string_view text) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

void CheckMerge(const run::SettingsFile& file, const platform::SettingFlags& changed) {
    run::Settings values = file.Values;
    for (std::size_t i = 0; i < platform::SettingCount; ++i)
        if (changed[i]) platform::SetValue(SettingKeys[i], values, Other(SettingKeys[i], file.Values));
    const std::string merged = run::MergeSettings(file.Text, changed, values);
    const run::SettingsFile back = run::ParseSettings(std::string(FileName), merged);
    if (back.Keep) Broken("the merged file is broken: " + back.Warning);
    if (back.Values != values) Broken("the merged file says other values");
    if (run::MergeSettings(merged, changed, values) != merged) Broken("merging again changes the file");
    if (file.Text.starts_with(ByteOrderMark) != merged.starts_with(ByteOrderMark))
        Broken("the byte-order mark is lost");
    if (Blank(file.Text)) return;
    if (back.Warning != file.Warning) Broken("the merge changed the warning: " + back.Warning);
    // Every line is kept but the changed keys' own; lines are only added after the last one.
    const std::vector<std::string_view> before = Pieces(file.Text);
    const std::vector<std::string_view> after = Pieces(merged);
    if (after.size() < before.size()) Broken("the merge lost lines");
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool last = i + 1 == before.size();
        if (before[i] == after[i] || (last && after[i].starts_with(before[i]) && !before[i].ends_with('\n'))) continue;
        // A line that changed is one of a changed key, and says nothing else than the new value.
        std::string_view line = before[i];
        std::string_view now = after[i];
        if (i == 0 && line.starts_with(ByteOrderMark)) {
            line.remove_prefix(ByteOrderMark.size());
            now.remove_prefix(ByteOrderMark.size());
        }
        const run::Settings was = run::ParseSettings("line", std::string(line)).Values;
        const run::Settings is = run::ParseSettings("line", std::string(now)).Values;
        for (std::size_t k = 0; k < platform::SettingCount; ++k) {
            const SettingKey& key = SettingKeys[k];
            if (!InFile(key)) continue;
            const bool differs = platform::ValueOf(key, was) != platform::ValueOf(key, is);
            if (differs && !changed[k]) Broken("the merge changed the line of a key it was not given");
        }
        if (was == is) Broken("the merge changed a line without changing what it says");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const run::SettingsFile file = run::ParseSettings(std::string(FileName), text);
    if (file.Text != text) Broken("the text is not kept as it was read");
    if (!file.Warning.empty()) {
        if (!file.Warning.starts_with("vrtulnik: " + std::string(FileName) + ":"))
            Broken("a warning without the file: " + file.Warning);
        if (!Printable(file.Warning)) Broken("a warning that is not one printable line");
    }
    if (file.Keep) {
        if (file.Values != run::Settings{}) Broken("a broken file gives other values than the defaults");
        if (file.Warning != "vrtulnik: " + file.Fault + "; the defaults are used")
            Broken("a broken file's warning: " + file.Warning);
        return 0;
    }
    // The full writer's file reads back as what it was given.
    if (run::ParseSettings(std::string(FileName), run::SettingsText(text, file.Values)).Values != file.Values)
        Broken("the whole file written again says other values");
    platform::SettingFlags all{};
    for (std::size_t i = 0; i < platform::SettingCount; ++i) {
        if (!InFile(SettingKeys[i])) continue;
        platform::SettingFlags one{};
        one[i] = true;
        all[i] = true;
        CheckMerge(file, one);
    }
    CheckMerge(file, all);
    return 0;
}
