// SPDX-License-Identifier: MIT
#pragma once
// The GIF file format under a clip: giflib's encoder on the desktop (gif_giflib.cpp), none in the browser
// builds (gif_page.cpp), which refuse a clip before the game starts.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/painter/framebuffer.hpp"
#include "run/files/output_file.hpp"

namespace run {

// How many GIF pixels across and down one screen pixel becomes.
struct GifPixels {
    int X = 1;
    int Y = 1;
    bool operator==(const GifPixels&) const = default;
};

// The longest hold one image can carry: the format's 16-bit count of hundredths, 655.35 s.
constexpr std::uint64_t MaxGifDelay = 65535;

class GifEncoder {
public:
    GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;
    // Frees what the library holds; a file not ended is left to its owner to drop.
    ~GifEncoder();

    // Whether this build writes GIF files at all.
    static bool Available();
    // Begins a GIF89a in file: a width x height canvas (in GIF pixels), the 16 default colours as its one
    // palette, played in a loop; false when the library or the file fails (see Why).
    bool Start(OutputFile& file, int width, int height);
    // Adds the box of screen (inclusive, on the screen) as one image at its place, each pixel a block of
    // size, left in place under the next and shown for delay hundredths of a second (at most MaxGifDelay).
    bool Put(const platform::Framebuffer& screen, const platform::DirtyRect& box, GifPixels size,
             std::uint16_t delay);
    // Writes the file's end; false as Put.
    bool End();
    // Why the last Start, Put or End failed.
    const std::string& Why() const;
    // Whether that failure was the file's refusal of a write, whose cause the file itself keeps.
    bool WriteFailed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace run
