// SPDX-License-Identifier: MIT
#pragma once
// The window's settings that stay from one run to the next: a small file of "key = value" lines in the
// player's configuration folder. They describe the machine, never the game: no seed, adapter or frames.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine_settings.hpp"
#include "system/user_folders.hpp"
#include "run/options/options.hpp"

namespace run {

// The window's settings; the file holds the keys of platform::SettingKeys kept in it (KeptInFile), the
// others keep their defaults in what it says.
using Settings = platform::MachineSettings;

// The settings file: CONFIG/OWN/settings, CONFIG being ConfigHome and OWN OwnFolderName; nothing when that
// is unknown.
std::optional<std::string> SettingsPath(const sys::Environment& env);

// True when a run with these options keeps settings: a window that is no replay, without --no-config.
bool KeepsSettings(const Options& options);

// The settings file as one run found it.
struct SettingsFile {
    std::string Path;
    std::string Text;       // the file as read, so that a new version keeps the player's comments and lines
    Settings Values;        // what it says; the defaults when it is missing, unreadable or broken
    bool Keep = false;      // unreadable or broken: it stays as the player left it and is never written over
    bool Exists = false;    // a file was there under the name
    std::string Warning;    // empty, or the one line for stderr: "vrtulnik: PATH:LINE: ...; ..."
    std::string Fault;      // for a file kept as it is, what is wrong with it: "PATH:LINE: ..."
};

// Reads the settings from text, the contents of the file at path (named in the warning). A line that is
// not "key = value" with a known key's good value (a key kept in the file), or a key set twice, makes the file broken: the defaults
// are used. An unknown key is a warning and is ignored. "#" starts a comment; blank lines are nothing; a UTF-8
// byte-order mark at the start is no part of the first line.
SettingsFile ParseSettings(std::string path, std::string text);

// Reads the file at path as ParseSettings does; a file that is not there is the defaults without a warning,
// one that cannot be read (or is no regular file, or is larger than any settings file) is a warning too.
SettingsFile ReadSettings(const std::string& path);

// The settings a window starts with: each option the command line gives wins over the file.
Settings WithCommandLine(const Settings& file, const Options& options);

// The new contents of a settings file that says values: each line of previous that sets a key now sets it
// to its value (its comment kept), every other line stays as it was, the keys it lacks are added at the
// end; for an empty previous, a commented file with every key.
std::string SettingsText(std::string_view previous, const Settings& values);

// The new contents of the settings file whose text is previous (a good one) when the keys marked in changed
// take their values from values: a changed key's line gets its new value in place of the old one, its
// spaces, comment and line end kept (and its yes or no written as true or false where the player wrote
// those); a changed key without a line is added at the end, with the file's line ends; every other byte
// stays, a byte-order mark too. For a previous of blank lines alone, SettingsText's new file.
std::string MergeSettings(std::string_view previous, const platform::SettingFlags& changed, const Settings& values);

// Writes text as the file at path, whole or not at all (a temporary beside it, renamed over it), its
// folder made (0700) when missing; false with "PATH: why".
bool WriteSettings(const std::string& path, std::string_view text, std::string& error);

// One window run's settings file: what the window changes goes into it, what only the command line asked
// for does not (a single --fullscreen does not make every later game start in fullscreen). Other windows
// and the player may change the file meanwhile: each write takes the lock beside it (PATH.lock), reads the
// file again and changes only the lines of the keys this window changed.
class SettingsKeeper {
public:
    // file as read; inUse, the settings the window starts with (the file's, with the command line's).
    SettingsKeeper(SettingsFile file, const Settings& inUse);

    // The window now has now: each file key's value that differs from what it had is this window's change,
    // merged (MergeSettings) into the file as it is now, which is written when what it says changes. A
    // file missing now is written from the text this run last read or wrote. False with "PATH: why" when
    // the lock, the folder or the write fails (the change is tried again with the next), and once, with
    // "PATH:LINE: ...", when the file has become one that is kept as it is, which is never written (the
    // changes made meanwhile are dropped, so that the player's mending wins).
    bool Changed(const Settings& now, std::string& error);

    // The file as this run last wrote or read it.
    const SettingsFile& File() const { return file_; }

private:
    // Merges the pending changes into the file under its lock; as Changed.
    bool MergePending(std::string& error);

    SettingsFile file_;
    Settings inUse_;
    Settings mine_;                       // the window's values of the pending keys
    platform::SettingFlags pending_{};    // the keys this window changed that the file does not hold yet
    bool toldKept_ = false;               // the player knows that the file is kept as it is
};

// What a window run starts with: the settings, and the keeper of their file when the run keeps one.
struct WindowStart {
    Settings Values;
    std::optional<SettingsKeeper> Keeper;
    std::string Warning;  // the settings file's one line for stderr, or empty
};

// Reads the settings file for a run with options (only when KeepsSettings) and merges the command line.
WindowStart StartWindow(const Options& options, const sys::Environment& env);

// The one line for a window that would start with --mouse-speed and an uncaptured pointer (neither --capture
// nor the settings file's capture = yes), whose speed it would not change; empty when the two go together.
std::string MouseSpeedWithoutCapture(const Options& options, const Settings& start);

}  // namespace run
