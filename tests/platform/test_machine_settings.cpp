// SPDX-License-Identifier: MIT
#include "platform/machine_settings.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The window as it always was, key by key, and where each key has always been kept.
TEST(MachineSettings, EveryKeysDefaultIsTheWindowAsItAlwaysWas) {
    const struct {
        std::string_view Name;
        int Default;
        unsigned Kept;
    } expected[] = {
        {"scale", 0, KeptInFile},
        {"fullscreen", 0, KeptInFile},
        {"capture", 0, KeptInFile},
        {"hold-clicks", 0, KeptInPage},
        {"pause-when-away", 1, KeptInFile | KeptInPage},
        {"mouse-speed", 100, KeptNowhere},
        {"touchpad", 0, KeptInPage},
        {"touchpad-speed", 100, KeptInPage},
        {"osd", 0, KeptInFile},
        {"language", 0, KeptInPage},
    };
    ASSERT_EQ(std::size(expected), SettingCount);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Name);
        const std::optional<std::size_t> index = FindSettingKey(e.Name);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(DefaultOf(SettingKeys[*index]), e.Default);
        EXPECT_EQ(SettingKeys[*index].Kept, e.Kept);
    }
    EXPECT_FALSE(FindSettingKey("seed").has_value());
    EXPECT_FALSE(FindSettingKey("Scale").has_value());
}

TEST(MachineSettings, EachRowIsAKeyOfItsOwnThatItsOptionNames) {
    std::set<std::string_view> names;
    std::set<std::string_view> options;
    for (const SettingKey& key : SettingKeys) {
        SCOPED_TRACE(key.Name);
        EXPECT_TRUE(names.insert(key.Name).second) << "a name twice";
        // Exactly one member, of the row's kind; a value written and read back is that value.
        const bool yesNo = key.Kind == SettingKind::YesNo;
        EXPECT_EQ(key.Flag != nullptr, yesNo);
        EXPECT_EQ(key.Number != nullptr, !yesNo);
        EXPECT_LE(key.Min, DefaultOf(key));
        EXPECT_LE(DefaultOf(key), key.Max);
        for (const int value : {key.Min, key.Max}) {
            MachineSettings settings;
            SetValue(key, settings, value);
            EXPECT_EQ(ValueOf(key, settings), value);
            // Every other key keeps its default.
            for (const SettingKey& other : SettingKeys) {
                if (other.Name != key.Name) {
                    EXPECT_EQ(ValueOf(other, settings), DefaultOf(other)) << other.Name;
                }
            }
        }
        // A yes-or-no option says the opposite of the default and takes no value; a number's takes one in
        // its range.
        if (key.Option.Name.empty()) continue;
        EXPECT_TRUE(options.insert(key.Option.Name).second) << "an option twice";
        if (yesNo) {
            EXPECT_EQ(key.Option.Name, (DefaultOf(key) != 0 ? "--no-" : "--") + std::string(key.Name));
            EXPECT_EQ(key.Option.Value, "");
        } else {
            EXPECT_EQ(key.Option.Name, "--" + std::string(key.Name));
            EXPECT_NE(key.Option.Value, "");
            EXPECT_GE(key.Option.Min, key.Min);
            EXPECT_LE(key.Option.Min, key.Max);
        }
        EXPECT_TRUE(key.Option.Help.starts_with("window only: ")) << key.Option.Help;
    }
    EXPECT_EQ(SettingOptionCount(), options.size());
}

// The page's list of keys, as the build writes it from this table (cmake/make_setting_keys.cmake): the
// keys the page keeps, with their kinds, defaults and ranges, in the table's order.
TEST(MachineSettings, ThePagesListIsTheTablesKeysKeptInThePage) {
    std::string expected =
        "// Written by the build from src/platform/machine_settings.hpp: the settings the page keeps in the\n"
        "// browser's storage, under the names the settings file gives them. Change the table there, not this.\n"
        "const PageSettingKeys = [\n";
    for (const SettingKey& key : SettingKeys) {
        if ((key.Kept & KeptInPage) == 0) continue;
        expected += "  { name: '" + std::string(key.Name) + "', ";
        if (key.Kind == SettingKind::YesNo) {
            expected += std::string("kind: 'yes-no', default: ") + (DefaultOf(key) != 0 ? "true" : "false") + " },\n";
        } else if (key.Kind == SettingKind::Word) {
            // Kept as the word; its first word is the default.
            std::string words;
            for (const std::string_view word : key.Words) words += (words.empty() ? "'" : ", '") + std::string(word) + "'";
            expected += "kind: 'word', default: '" + std::string(key.Words[DefaultOf(key)]) + "', words: [" + words +
                        "] },\n";
        } else
            expected += "kind: 'number', default: " + std::to_string(DefaultOf(key)) + ", min: " +
                        std::to_string(key.Min) + ", max: " + std::to_string(key.Max) + " },\n";
    }
    expected += "];\n";
    std::ifstream in(VRTULNIK_SETTING_KEYS_JS, std::ios::binary);
    ASSERT_TRUE(in) << VRTULNIK_SETTING_KEYS_JS;
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
}

}  // namespace
}  // namespace platform
