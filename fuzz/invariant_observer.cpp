// SPDX-License-Identifier: MIT
#include "invariant_observer.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/hra.hpp"
#include "platform/graph.hpp"

namespace fuzz {

namespace {

struct ListCap {
    std::string_view Name;
    lists::Seznam game::Hra::*List;
    int Cap;
    bool MayLeaveField;  // the helicopter follows the pointer wherever the driver puts it
};

constexpr std::array<ListCap, 6> Caps{{
    {"Helicopters", &game::Hra::Helicopters, 3, true},
    {"Bombs", &game::Hra::Bombs, 10, false},
    {"Shots", &game::Hra::Shots, 10, false},
    {"Ships", &game::Hra::Ships, 5, false},
    {"Rockets", &game::Hra::Rockets, 20, false},
    {"Birds", &game::Hra::Birds, 10, false},
}};

std::string Point(const objects::Bod& item) {
    return "(" + std::to_string(item.GetX()) + ", " + std::to_string(item.GetY()) + ")";
}

}  // namespace

void Broken(const std::string& what, std::uint64_t frame) {
    std::fprintf(stderr, "invariant broken after frame %s: %s\n", std::to_string(frame).c_str(), what.c_str());
    std::abort();
}

void InvariantObserver::OnStart(const game::Hra& hra) {
    started_ = true;
    fieldTop_ = hra.FieldTop;
    fieldBottom_ = hra.FieldBottom;
    seaTop_ = hra.SeaTop;
    heliMinY_ = hra.HeliMinY;
    heliMaxY_ = hra.HeliMaxY;
    if (!(fieldTop_ < heliMinY_ && heliMinY_ <= heliMaxY_ && heliMaxY_ < seaTop_ && seaTop_ < fieldBottom_) ||
        hra.ShipSpan <= 0 || hra.BirdSpan <= 0)
        Broken("the play field is out of order", 0);
}

void InvariantObserver::OnFrame(const game::Hra& hra, std::uint64_t frame) {
    if (!started_) Broken("a frame before the start", frame);
    if (frame != frames_ + 1) Broken("frame " + std::to_string(frame) + " follows " + std::to_string(frames_), frame);
    frames_ = frame;
    if (frame > maxFrames_) Broken("the run went past its frame cap " + std::to_string(maxFrames_), frame);
    if (hra.FieldTop != fieldTop_ || hra.FieldBottom != fieldBottom_ || hra.SeaTop != seaTop_ ||
        hra.HeliMinY != heliMinY_ || hra.HeliMaxY != heliMaxY_)
        Broken("the play field changed during the run", frame);

    const std::int16_t maxX = platform::GetMaxX();
    for (const ListCap& cap : Caps) {
        int count = 0;
        (hra.*cap.List).ForEachItem([&](const objects::Bod& item) {
            ++count;
            if (!item.IsVisible()) return;
            if (cap.MayLeaveField) {
                // The helicopter is only ever moved to the pointer right after its clamp.
                if (item.GetY() < heliMinY_ || item.GetY() > heliMaxY_)
                    Broken("a visible helicopter at " + Point(item) + " outside its band", frame);
                return;
            }
            if (item.GetX() < 0 || item.GetX() > maxX || item.GetY() < fieldTop_ || item.GetY() > fieldBottom_)
                Broken("a visible " + item.GetName() + " at " + Point(item) + " outside the field", frame);
        });
        if (count > cap.Cap)
            Broken(std::string(cap.Name) + " holds " + std::to_string(count) + " objects, more than " +
                       std::to_string(cap.Cap),
                   frame);
    }

    // LastY is the pointer's y as the frame left it right after the clamp; later in the frame the
    // driver and the arrow keys may move MouseY again, so MouseY itself is not checked here.
    if (hra.LastY < heliMinY_ || hra.LastY > heliMaxY_)
        Broken("the clamped pointer y " + std::to_string(hra.LastY) + " is outside " + std::to_string(heliMinY_) +
                   ".." + std::to_string(heliMaxY_),
               frame);

    // The counters only ever grow, so a smaller value than last frame is a 16-bit wrap; from then on
    // the comparisons between them no longer hold.
    if (hra.HitCount < hits_ || hra.EnemyCount < enemies_ || hra.ShotCount < shots_) wrapped_ = true;
    hits_ = hra.HitCount;
    enemies_ = hra.EnemyCount;
    shots_ = hra.ShotCount;
    if (!wrapped_ && (hra.HitCount > hra.EnemyCount || hra.HitCount > hra.ShotCount))
        Broken("HitCount " + std::to_string(hra.HitCount) + " exceeds EnemyCount " + std::to_string(hra.EnemyCount) +
                   " or ShotCount " + std::to_string(hra.ShotCount),
               frame);
}

void InvariantObserver::OnReport(const game::Hra&) {
    if (!started_) Broken("a report before the start", frames_);
    reported_ = true;
}

}  // namespace fuzz
