// SPDX-License-Identifier: MIT
// The page's screenshots: no libpng there, so the file is made by the library-free encoder. Reading PNGs
// back is for the native tests only and has no counterpart here.

#include "run/images/png.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "run/images/png_encoder.hpp"

namespace run {

bool WritePng(const std::string& path, const platform::Framebuffer& screen, std::string& error) {
    const std::vector<std::uint8_t> png = EncodeIndexedPng(screen);
    if (png.empty()) {
        error = Printable(path, PathLimit) + ": no screen to write (" + std::to_string(screen.Width) + "x" + std::to_string(screen.Height) +
                ")";
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error)) return false;
    file.Write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    // A failed write is reported by Commit, which also removes the partial file.
    return file.Commit(error);
}

}  // namespace run
