// SPDX-License-Identifier: MIT
#include "game_input.hpp"

#include <limits>

namespace fuzz {

namespace {

using platform::EventKind;

// Decoding and encoding are mirror images over one byte layout, and both rely on the two step
// constants here and on the same kind numbers. Decoding pulls bytes through a Reader and turns
// steps into absolute times; encoding turns absolute times back into steps. Running out of bytes
// ends decoding quietly, with the events completed so far.
constexpr std::uint64_t ShortStepMs = 11;
constexpr std::uint8_t LongStep = 31;
// Game time never goes past what a script may say.
constexpr std::uint64_t MaxTime = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A forward-only cursor over bytes it does not own, so they must outlive it. A read returns false
// once the bytes run out; a Word cut in half has then used up its first byte but leaves the value
// untouched.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool AtEnd() const { return at_ >= data_.size(); }
    bool Byte(std::uint8_t& value) {
        if (AtEnd()) return false;
        value = data_[at_++];
        return true;
    }
    bool Word(std::uint16_t& value) {
        std::uint8_t low = 0, high = 0;
        if (!Byte(low) || !Byte(high)) return false;
        value = static_cast<std::uint16_t>(low | (high << 8));
        return true;
    }
    // LEB128; bits past 64 are ignored rather than wrapped into the low ones.
    bool Varint(std::uint64_t& value) {
        value = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            // Shifting a 64-bit value by 64 or more is undefined, hence the test. An overlong
            // number is still read to its last byte, so the next event starts in the right place.
            // Example: 0xAC 0x02 gives 44 + (2 << 7) = 300.
            if (shift < 64) value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return true;
        }
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low seven bits go first, with the high bit set on all but the last byte: 300 becomes 0xAC 0x02.
// Zero still takes one byte, which Varint needs to find an end.
void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

std::uint8_t KindCode(EventKind kind) {
    switch (kind) {
    case EventKind::Move: return 0;
    case EventKind::Down: return 1;
    case EventKind::Up: return 2;
    case EventKind::Key: return 3;
    case EventKind::Extended: return 4;
    case EventKind::Quit: return 5;
    }
    // Reached only by a value outside the enumerators; the result still fits the three kind bits.
    return 5;
}

}  // namespace

GameInput DecodeGameInput(std::span<const std::uint8_t> data) {
    GameInput input;
    Reader in(data);
    std::uint8_t flags = 0;
    if (in.Byte(flags) && (flags & 1) != 0) input.Adapter = platform::Adapter::Ega;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (in.Byte(b)) input.Seed |= static_cast<std::uint32_t>(b) << (8 * i);
    }

    std::uint64_t time = 0;
    std::uint8_t op = 0;
    while (in.Byte(op)) {
        // Example: op 0x13 is 2 << 3 | 3, a key 22 ms after the previous event.
        std::uint64_t step = static_cast<std::uint64_t>(op >> 3) * ShortStepMs;
        if ((op >> 3) == LongStep && !in.Varint(step)) break;
        // time never exceeds MaxTime, so the subtraction cannot wrap, whereas testing time + step
        // could overflow with a huge varint. Later events then all stay at MaxTime.
        time = step > MaxTime - time ? MaxTime : time + step;

        platform::InputEvent event;
        event.Time = time;
        std::uint8_t b = 0;
        switch (op & 7) {
        case 1:
        case 2:
            if (!in.Byte(b)) return input;
            event.Kind = (op & 7) == 1 ? EventKind::Down : EventKind::Up;
            event.A = static_cast<std::uint16_t>(b % 3);
            break;
        case 3:
            if (!in.Byte(b)) return input;
            // This continues the while loop, not the switch. The time has already advanced, so the
            // dropped key still delays the events after it.
            if (b == 0) continue;
            event.Kind = EventKind::Key;
            event.A = b;
            break;
        case 4:
            if (!in.Byte(b)) return input;
            event.Kind = EventKind::Extended;
            event.A = b;
            break;
        case 5:
            event.Kind = EventKind::Quit;
            break;
        default:
            event.Kind = EventKind::Move;
            if (!in.Word(event.A) || !in.Word(event.B)) return input;
            break;
        }
        input.Events.push_back(event);
    }
    return input;
}

std::vector<std::uint8_t> EncodeGameInput(const GameInput& input) {
    std::vector<std::uint8_t> out;
    out.push_back(input.Adapter == platform::Adapter::Ega ? 1 : 0);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(input.Seed >> (8 * i)));

    std::uint64_t time = 0;
    for (const platform::InputEvent& e : input.Events) {
        // Times never decrease in a script; a step back is encoded as no step.
        const std::uint64_t step = e.Time > time ? e.Time - time : 0;
        // Follows the decoder's clock rather than e.Time: times 100, 40, 120 are written as steps
        // 100, 0, 20 and read back as 100, 100, 120.
        time += step;
        const std::uint8_t kind = KindCode(e.Kind);
        // The short form holds exact multiples up to 30 * 11 = 330 ms. 341 ms would give 31, the
        // long-step marker, so it goes out as a varint, as does 25 ms.
        if (step % ShortStepMs == 0 && step / ShortStepMs < LongStep) {
            out.push_back(static_cast<std::uint8_t>(kind | (step / ShortStepMs) << 3));
        } else {
            out.push_back(static_cast<std::uint8_t>(kind | LongStep << 3));
            PutVarint(out, step);
        }
        switch (e.Kind) {
        case EventKind::Move:
            PutWord(out, e.A);
            PutWord(out, e.B);
            break;
        case EventKind::Down:
        case EventKind::Up:
        case EventKind::Key:
        case EventKind::Extended:
            // Only the low byte is kept, so an event survives the round trip with a button of 0 to
            // 2, a key of 1 to 255 or a scan code up to 255.
            out.push_back(static_cast<std::uint8_t>(e.A));
            break;
        case EventKind::Quit:
            break;
        }
    }
    return out;
}

}  // namespace fuzz
