// SPDX-License-Identifier: MIT
#pragma once
// The files a command line names, checked together before any output is opened: each output can be
// written, and none is the same file as an input or as another output.

#include <string>
#include <vector>

namespace run {

// What a named file is for.
enum class FileUse {
    Input,      // read before the game: the script, the trace to verify
    Output,     // written: the trace, the screenshots
    Recording,  // written as it goes, under NAME.part until it is whole
};

// One file the command line names.
struct NamedFile {
    std::string Option;  // the option that names it: "--trace"
    std::string Shown;   // its value as the command line gave it: "-", "1:end.png"
    std::string Path;    // the path read or written
    FileUse Use = FileUse::Output;
};

// Compares every output with the inputs and the outputs before it, then tries each in order (nothing is left
// behind and no pipe is opened); false with the line to print: "--script s.txt and --trace s.txt are the same
// file", or "PATH: why". A character device (/dev/null, a terminal) may be named by several.
bool CheckNamedFiles(const std::vector<NamedFile>& files, std::string& error);

// True when one of the outputs writes into this process's standard output.
bool WritesToStandardOutput(const std::vector<NamedFile>& files);

}  // namespace run
