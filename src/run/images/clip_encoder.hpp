// SPDX-License-Identifier: MIT
#pragma once
// What a clip's file format does for it, behind one small interface: the clip (clip.hpp) works out the
// images and their holds once for every format, and an encoder a format writes them (gif_writer.cpp).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "run/files/output_file.hpp"

namespace run {

// How many file pixels across and down one screen pixel becomes.
struct ClipPixels {
    int X = 1;
    int Y = 1;
    bool operator==(const ClipPixels&) const = default;
};

// One image of a clip: the box of the screen whose top-left pixel is (X, Y), W x H pixels row after row,
// each a colour in its low four bits.
struct ClipImage {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    std::span<const std::uint8_t> Pixels;
};

// One file format's writer of clips.
class ClipEncoder {
public:
    virtual ~ClipEncoder() = default;
    // The format's name in messages: "GIF".
    virtual std::string_view Format() const = 0;
    // How many of the format's units of delay make a second.
    virtual std::uint64_t TicksPerSecond() const = 0;
    // The longest delay one image can carry, in those units.
    virtual std::uint64_t MaxDelay() const = 0;
    // Begins the file: a width x height canvas in file pixels, in the 16 default colours, played in a loop;
    // false when the library or the file fails (see Why).
    virtual bool Start(OutputFile& file, int width, int height) = 0;
    // What became of an image.
    enum class Placed {
        Written,  // it is in the file
        NoRoom,   // it would have taken more than the room it was given: nothing was written
        Failed,   // the library or the file failed (see Why)
    };
    // Adds image at its place, each screen pixel a block of size, left in place under the next and shown for
    // delay units (at most MaxDelay), if it takes at most room bytes of the file.
    virtual Placed Put(const ClipImage& image, ClipPixels size, std::uint64_t delay, std::uint64_t room) = 0;
    // Writes the file's end; false when the file fails.
    virtual bool End() = 0;
    // The bytes written to the file so far.
    virtual std::uint64_t Bytes() const = 0;
    // The bytes End adds.
    virtual std::uint64_t EndBytes() const = 0;
    // Why the last Start, Put or End failed.
    virtual const std::string& Why() const = 0;
    // Whether that failure was the file's refusal of a write, whose cause the file itself keeps.
    virtual bool WriteFailed() const = 0;
};

}  // namespace run
