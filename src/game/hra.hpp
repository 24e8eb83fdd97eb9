// SPDX-License-Identifier: MIT
#pragma once
// Hra: the one game state of the run, with its operations.

#include <cstdint>
#include <span>

#include "input/klavesnice.hpp"
#include "lists/seznam.hpp"
#include "platform/graph.hpp"

namespace game {

class Observer;

struct Hra {
    // Play field, fixed after StartUp.
    std::int16_t FieldTop = 0;
    std::int16_t FieldBottom = 0;
    std::int16_t SeaTop = 0;
    std::int16_t ShipSpan = 0;
    std::int16_t BirdTop = 0;
    std::int16_t BirdSpan = 0;
    std::int16_t HeliMinY = 0;
    std::int16_t HeliMaxY = 0;
    // Pace and counters; all wrap at 16 bits.
    std::int16_t FrameDelay = 0;
    std::int16_t HitCount = 0;
    std::int16_t EnemyCount = 0;
    std::int16_t ShotCount = 0;
    std::int16_t EnemyRate = 0;
    std::int16_t ShotRate = 0;
    std::int16_t LivesShown = 0;
    std::int16_t HitsShown = 0;
    std::int16_t LastX = 0;
    std::int16_t LastY = 0;
    platform::FillPatternType SavedPattern{};

    lists::Seznam Helicopters;
    lists::Seznam Bombs;
    lists::Seznam Shots;
    lists::Seznam Ships;
    lists::Seznam Rockets;
    lists::Seznam Birds;
    input::Klavesnice Keyboard;

    // The screen driver image StartUp registers; the one linked in unless a test swaps it.
    std::span<const std::uint8_t> DriverImage = platform::EgaVgaDriverImage();
    // Sees the run from outside (trace, screenshots); may be null.
    Observer* Watcher = nullptr;

    // Console line, graphics on, play field, counters, help line.
    void StartUp();
    // Graphics off, text attribute restored, exit code 0; does not return.
    [[noreturn]] void ShutDown();
    // Mouse routine installed, pointer centred, the six lists and Keyboard ready, three helicopters undrawn.
    void SetUpGame();
    // One frame: border lines, score line, helicopter, input, launches, then moves and sweeps between pauses.
    void RunFrame();
    // Every object hidden, every list destroyed, the mouse routine removed.
    void TearDownGame();
    // Redraws the lives and hits figures when either changed.
    void UpdateScore();
    // Draws the report box and waits until a key is pending (or a quit is asked).
    void ShowReport();
    // The whole main sequence; does not return.
    [[noreturn]] void Run(Observer* observer) { Play(observer, 0); }
    // The main sequence from the end of frame frame (at least 1) on, the machine and this state put back as
    // they were then (a playback's seek); does not return.
    [[noreturn]] void RunFrom(Observer* observer, std::uint64_t frame) { Play(observer, frame); }

    // Makes this state a copy of other: every field, the six lists with copies of their objects and their
    // cursors, the controller. Nothing is drawn.
    void CopyFrom(const Hra& other);

private:
    // The main sequence from its start (frame 0) or from the end of frame frame: one loop for both entries.
    [[noreturn]] void Play(Observer* observer, std::uint64_t frame);
};

// The game state of the run.
Hra& Game();

}  // namespace game
