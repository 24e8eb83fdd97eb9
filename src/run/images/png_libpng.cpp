// SPDX-License-Identifier: MIT
#include "run/images/png.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/painter/palette.hpp"
#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

constexpr const auto& Palette = platform::DefaultPalette;

// Larger than any screen this machine makes; a bigger file is not one of ours.
constexpr png_uint_32 MaxSide = 16384;

// What libpng's callbacks need; it outlives every jump back to setjmp.
struct Context {
    OutputFile* File = nullptr;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
    bool WriteFailed = false;
    char Message[200] = "";
};

// libpng reports a fatal error by jumping back to the setjmp of the current call; the message is kept
// for the caller, who cannot otherwise see it.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* context = static_cast<Context*>(png_get_error_ptr(png));
    std::snprintf(context->Message, sizeof context->Message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings concern nothing a caller could act on, and the program keeps stderr for its own lines.
void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    if (!context->File->Write(std::string_view(reinterpret_cast<const char*>(data), length))) {
        context->WriteFailed = true;
        png_error(png, "write failed");
    }
}

void OnFlush(png_structp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    if (length > context->Size - context->At) png_error(png, "the file ends too early");
    std::memcpy(data, context->Data + context->At, length);
    context->At += length;
}

// Every libpng call of a write happens in here, after the setjmp, and nothing here has a destructor for the
// jump to skip.
bool Encode(png_structp png, png_infop info, const platform::Framebuffer& screen, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.Width), static_cast<png_uint_32>(screen.Height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[Palette.size()];
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        colours[i].red = static_cast<png_byte>(Palette[i] >> 16);
        colours[i].green = static_cast<png_byte>(Palette[i] >> 8);
        colours[i].blue = static_cast<png_byte>(Palette[i]);
    }
    png_set_PLTE(png, info, colours, static_cast<int>(Palette.size()));
    // A viewer that reads it shows the picture in the shape the monitor gave it; the unit is no length.
    if (const std::optional<PixelDensity> density = ScreenPixelDensity(screen.Width, screen.Height))
        png_set_pHYs(png, info, density->X, density->Y, PNG_RESOLUTION_UNKNOWN);
    // Indexed images compress best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const auto width = static_cast<std::size_t>(screen.Width);
    for (int y = 0; y < screen.Height; ++y) {
        const std::uint8_t* source = &screen.Pixels[static_cast<std::size_t>(y) * width];
        // The window shows only the low four bits of a byte; the screenshot shows the same and stays a valid
        // file whatever the byte holds.
        for (std::size_t x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(source[x] & 15);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

// The read counterpart of Encode, under the same rule.
bool Decode(png_structp png, png_infop info, platform::Framebuffer& out, std::vector<std::uint32_t>* palette) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (colourType != PNG_COLOR_TYPE_PALETTE || depth != 8 || interlace != PNG_INTERLACE_NONE)
        png_error(png, "not an 8-bit indexed PNG");
    if (width > MaxSide || height > MaxSide) png_error(png, "the image is too large");
    if (palette) {
        png_colorp colours = nullptr;
        int count = 0;
        palette->clear();
        if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE) {
            for (int i = 0; i < count; ++i)
                palette->push_back(static_cast<std::uint32_t>(colours[i].red) << 16 |
                                   static_cast<std::uint32_t>(colours[i].green) << 8 | colours[i].blue);
        }
    }
    out.Resize(static_cast<int>(width), static_cast<int>(height));
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, &out.Pixels[y * width], nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const platform::Framebuffer& screen, std::string& error) {
    if (screen.Width <= 0 || screen.Height <= 0 ||
        screen.Pixels.size() != static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(screen.Height)) {
        error = Printable(path, PathLimit) + ": no screen to write (" + std::to_string(screen.Width) + "x" + std::to_string(screen.Height) +
                ")";
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error)) return false;
    Context context;
    context.File = &file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = texts::Format(texts::Tr("%s: cannot write: out of memory"), {Printable(path, PathLimit)});
        return false;
    }
    png_set_write_fn(png, &context, OnWrite, OnFlush);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(screen.Width));
    const bool encoded = Encode(png, info, screen, row.data());
    png_destroy_write_struct(&png, &info);
    if (encoded) return file.Commit(error);
    // A failed write has its cause (a full disk, say) in the file, which Commit reports and cleans up.
    if (context.WriteFailed) return file.Commit(error);
    file.Abandon();
    error = texts::Format(texts::Tr("%s: cannot write PNG: %s"), {Printable(path, PathLimit), context.Message});
    return false;
}

bool ReadPngIndices(const std::string& path, platform::Framebuffer& out, std::string& error,
                    std::vector<std::uint32_t>* palette) {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = texts::Format(texts::Tr("%s: %s: %s"), {Printable(path, PathLimit), texts::Tr("cannot open"), texts::ErrorText(errno)});
        return false;
    }
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        data.insert(data.end(), buffer, buffer + got);
    if (std::ferror(file.get())) {
        error = texts::Format(texts::Tr("%s: %s: %s"), {Printable(path, PathLimit), texts::Tr("cannot read"), texts::ErrorText(errno)});
        return false;
    }
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        error = texts::Format(texts::Tr("%s: not a PNG file"), {Printable(path, PathLimit)});
        return false;
    }

    Context context;
    context.Data = data.data();
    context.Size = data.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = texts::Format(texts::Tr("%s: cannot read: out of memory"), {Printable(path, PathLimit)});
        return false;
    }
    png_set_read_fn(png, &context, OnRead);
    const bool decoded = Decode(png, info, out, palette);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) error = Printable(path, PathLimit) + ": " + context.Message;
    return decoded;
}

}  // namespace run
