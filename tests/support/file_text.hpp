// SPDX-License-Identifier: MIT
#pragma once
// A file's bytes read or written whole, for tests that set up or look at files.

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// Everything the file at path holds; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the file at path hold exactly text.
inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport
