// SPDX-License-Identifier: MIT
// Gathers PNG pictures into one Windows icon file (.ico): the icon directory, one entry a picture, then the
// pictures themselves, which an icon may hold as PNG files whole (Windows Vista and later read them).
//
// Usage: make_ico OUT.ico IN.png...   each IN a square PNG of 1 to 256 pixels.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// A big-endian 32-bit number at bytes[at], as PNG writes them.
std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
           std::uint32_t{bytes[at + 3]};
}

void Little16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFFu));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFFu));
}

void Little32(std::vector<unsigned char>& out, std::uint32_t value) {
    Little16(out, value & 0xFFFFu);
    Little16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_ico OUT.ico IN.png...\n", stderr);
        return 2;
    }
    std::vector<std::vector<unsigned char>> pictures;
    std::vector<std::uint32_t> sizes;
    for (int i = 2; i < argc; ++i) {
        std::vector<unsigned char> png;
        // The signature, then IHDR first of all chunks: its width and height are at bytes 16 and 20.
        if (!ReadFile(argv[i], png) || png.size() < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') {
            std::fprintf(stderr, "make_ico: %s: not a PNG file\n", argv[i]);
            return 1;
        }
        const std::uint32_t width = BigEndian(png, 16);
        if (width == 0 || width > 256 || BigEndian(png, 20) != width) {
            std::fprintf(stderr, "make_ico: %s: not a square of 1 to 256 pixels\n", argv[i]);
            return 1;
        }
        sizes.push_back(width);
        pictures.push_back(std::move(png));
    }
    std::vector<unsigned char> out;
    Little16(out, 0);  // reserved
    Little16(out, 1);  // an icon, not a cursor
    Little16(out, static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // 256 pixels is written as 0, the byte's one value past 255.
        const auto side = static_cast<unsigned char>(sizes[i] == 256 ? 0 : sizes[i]);
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        Little16(out, 1);  // colour planes
        Little16(out, 32); // bits a pixel
        Little32(out, static_cast<std::uint32_t>(pictures[i].size()));
        Little32(out, offset);
        offset += static_cast<std::uint32_t>(pictures[i].size());
    }
    for (const std::vector<unsigned char>& png : pictures) out.insert(out.end(), png.begin(), png.end());
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_ico: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
