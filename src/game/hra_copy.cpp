// SPDX-License-Identifier: MIT
// A copy of the game state, for the machine's snapshots.

#include "game/hra.hpp"

namespace game {

// Overwrites this state with another's, member by member; the rules' snapshot uses it both ways,
// to take its copy from Game() and to put it back.
void Hra::CopyFrom(const Hra& other) {
    if (this == &other) return;
    FieldTop = other.FieldTop;
    FieldBottom = other.FieldBottom;
    SeaTop = other.SeaTop;
    ShipSpan = other.ShipSpan;
    BirdTop = other.BirdTop;
    BirdSpan = other.BirdSpan;
    HeliMinY = other.HeliMinY;
    HeliMaxY = other.HeliMaxY;
    FrameDelay = other.FrameDelay;
    HitCount = other.HitCount;
    EnemyCount = other.EnemyCount;
    ShotCount = other.ShotCount;
    EnemyRate = other.EnemyRate;
    ShotRate = other.ShotRate;
    LivesShown = other.LivesShown;
    HitsShown = other.HitsShown;
    LastX = other.LastX;
    LastY = other.LastY;
    SavedPattern = other.SavedPattern;
    Helicopters.CopyFrom(other.Helicopters);
    Bombs.CopyFrom(other.Bombs);
    Shots.CopyFrom(other.Shots);
    Ships.CopyFrom(other.Ships);
    Rockets.CopyFrom(other.Rockets);
    Birds.CopyFrom(other.Birds);
    Keyboard = other.Keyboard;
    // Only the view is copied: both states refer to the same image bytes.
    DriverImage = other.DriverImage;
    // The observer is shared, not copied. Play sets Watcher again from its own argument.
    Watcher = other.Watcher;
}

}  // namespace game
