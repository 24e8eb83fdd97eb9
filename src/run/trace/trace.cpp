// SPDX-License-Identifier: MIT
#include "run/trace/trace.hpp"

#include <charconv>
#include <utility>

#include "game/hra.hpp"
#include "input/mys.hpp"

namespace run {

namespace {
// A record is written straight into one string, numbers through to_chars: a traced frame writes some
// two hundred of them, and temporaries for each would cost more than the frame itself.
class Json {
public:
    // The event field is written here without a leading comma, which is why Key can put one before
    // every field that follows.
    explicit Json(std::string_view event) {
        text_.reserve(1024);
        text_ += "{\"event\":\"";
        text_ += event;
        text_ += '"';
    }
    Json& Num(std::string_view key, long long value) {
        Key(key);
        Append(value);
        return *this;
    }
    // A count that may pass what a signed number holds.
    Json& Unsigned(std::string_view key, std::uint64_t value) {
        Key(key);
        Append(value);
        return *this;
    }
    // The value goes between the quotes unescaped, so callers must pass text without quotes,
    // backslashes or control characters.
    Json& Str(std::string_view key, std::string_view value) {
        Key(key);
        text_ += '"';
        text_ += value;
        text_ += '"';
        return *this;
    }
    // The objects of a list in list order, read without moving its cursor.
    Json& Objects(std::string_view key, const lists::Seznam& list) {
        Key(key);
        text_ += '[';
        bool first = true;
        // Each object becomes [x,y,visible], so two of them give [[12,40,1],[3,5,0]], and an empty
        // list gives [].
        list.ForEachItem([&](const objects::Bod& item) {
            text_ += first ? "[" : ",[";
            first = false;
            Append(item.GetX());
            text_ += ',';
            Append(item.GetY());
            text_ += item.IsVisible() ? ",1]" : ",0]";
        });
        text_ += ']';
        return *this;
    }
    // Closes the object and moves the text out, so the builder must not be used afterwards. The
    // record functions call it last on a temporary.
    std::string Done() {
        text_ += '}';
        return std::move(text_);
    }

private:
    void Key(std::string_view key) {
        text_ += ",\"";
        text_ += key;
        text_ += "\":";
    }
    // The longest 64-bit values, signed or unsigned, take 20 characters, so 24 always suffice and
    // the error code of to_chars needs no check. No terminator is written, hence the length from
    // end - digits.
    template <typename Number>
    void Append(Number value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_.append(digits, static_cast<std::size_t>(end - digits));
    }
    std::string text_;
};

// Counts by walking the whole list, again through ForEachItem, which leaves the list's cursor
// alone.
int Items(const lists::Seznam& list) {
    int n = 0;
    list.ForEachItem([&](const objects::Bod&) { ++n; });
    return n;
}
}  // namespace

// The order of these calls is the order of the keys in the record. TraceVerifier reports a
// missing, added or moved key as a difference, so changing the chain makes traces written earlier
// disagree with new ones.
std::string StartRecord(const game::Hra& hra, platform::Adapter adapter, std::uint64_t seed) {
    return Json("start")
        .Str("adapter", platform::AdapterName(adapter))
        .Num("GetMaxX", platform::GetMaxX())
        .Num("GetMaxY", platform::GetMaxY())
        .Unsigned("seed", seed)
        .Num("FieldTop", hra.FieldTop)
        .Num("FieldBottom", hra.FieldBottom)
        .Num("SeaTop", hra.SeaTop)
        .Num("ShipSpan", hra.ShipSpan)
        .Num("BirdTop", hra.BirdTop)
        .Num("BirdSpan", hra.BirdSpan)
        .Num("HeliMinY", hra.HeliMinY)
        .Num("HeliMaxY", hra.HeliMaxY)
        .Num("FrameDelay", hra.FrameDelay)
        .Done();
}

// The mouse values come from the input globals and the rest of the game state from hra, both as
// they stand at the moment of the call. The verifier reads the "frame" key of this record to say
// where a difference lies, so that key must keep its name. The screen argument is the finished
// hash text and is written as a string.
std::string FrameRecord(const game::Hra& hra, std::uint64_t frame, std::uint64_t time, const std::string& screen) {
    return Json("frame")
        .Unsigned("frame", frame)
        .Num("time", static_cast<long long>(time))
        .Num("MouseX", input::MouseX)
        .Num("MouseY", input::MouseY)
        .Num("MouseButtons", input::MouseButtons)
        .Num("MouseEvent", input::MouseEvent)
        .Num("Key", hra.Keyboard.Key)
        .Num("FrameDelay", hra.FrameDelay)
        .Num("HitCount", hra.HitCount)
        .Num("EnemyCount", hra.EnemyCount)
        .Num("ShotCount", hra.ShotCount)
        .Num("LivesShown", hra.LivesShown)
        .Num("HitsShown", hra.HitsShown)
        .Objects("Helicopters", hra.Helicopters)
        .Objects("Bombs", hra.Bombs)
        .Objects("Shots", hra.Shots)
        .Objects("Ships", hra.Ships)
        .Objects("Rockets", hra.Rockets)
        .Objects("Birds", hra.Birds)
        .Str("screen", screen)
        .Done();
}

// Lives is counted from the Helicopters list itself, whereas a frame record carries the LivesShown
// field.
std::string ReportRecord(const game::Hra& hra, const std::string& screen) {
    return Json("report")
        .Num("EnemyRate", hra.EnemyRate)
        .Num("ShotRate", hra.ShotRate)
        .Num("HitCount", hra.HitCount)
        .Num("EnemyCount", hra.EnemyCount)
        .Num("ShotCount", hra.ShotCount)
        .Num("Lives", Items(hra.Helicopters))
        .Str("screen", screen)
        .Done();
}

// The parameters come in pairs of frame and time, but the record puts both frames before both
// times. All four have one type, so swapped arguments would still compile.
std::string SeekRecord(std::uint64_t fromFrame, std::uint64_t fromTime, std::uint64_t toFrame, std::uint64_t toTime) {
    return Json("seek")
        .Unsigned("from", fromFrame)
        .Unsigned("to", toFrame)
        .Unsigned("fromTime", fromTime)
        .Unsigned("toTime", toTime)
        .Done();
}

// TraceVerifier::CheckExit builds its candidates with this function and compares them with the
// reference as whole lines, so the exact text matters: code 0 gives {"event":"exit","code":0}.
std::string ExitRecord(int code) {
    return Json("exit").Num("code", code).Done();
}

}  // namespace run
