// SPDX-License-Identifier: MIT
#include "game/hra.hpp"

#include "game/observer.hpp"
#include "platform/crt.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/wrap16.hpp"

namespace game {

namespace {
constexpr std::string_view HelpLine = "[a], [A] Zrychli    [z], [Z] Zpomal   [Esc] Konec";
}  // namespace

Hra& Game() {
    static Hra hra;
    return hra;
}

void Hra::StartUp() {
    if (platform::RegisterBGIdriver(DriverImage) < 0)
        platform::WriteLine("Error registering external graphics driver." +
                            platform::GraphErrorMsg(platform::GraphResult()));
    else
        platform::WriteLine("External graphics driver registered.");

    std::int16_t driver = platform::Detect;
    std::int16_t mode = 0;
    platform::DetectGraph(driver, mode);
    // The result is deliberately not examined: a failure stops the program at ClearDevice.
    platform::InitGraph(driver, mode, "");
    platform::ClearDevice();
    platform::GetFillPattern(SavedPattern);

    FieldTop = 50;
    FieldBottom = platform::Wrap16(platform::GetMaxY() - 50);
    // Truncate before multiplying: the sea starts on a whole fifth.
    SeaTop = platform::Wrap16((FieldBottom - FieldTop) / 5 * 4 + FieldTop);
    ShipSpan = platform::Wrap16(FieldBottom - SeaTop - 6);
    BirdTop = platform::Wrap16(FieldTop + 5 + 1);
    BirdSpan = platform::Wrap16(SeaTop - BirdTop);
    HeliMinY = platform::Wrap16(FieldTop + 5 + 3 + 1);
    HeliMaxY = platform::Wrap16(SeaTop - 5 - 1);

    FrameDelay = 55;
    HitCount = 0;
    HitsShown = -1;
    EnemyCount = 0;
    ShotCount = 0;
    EnemyRate = 0;
    ShotRate = 0;

    platform::SetColor(15);
    platform::OutTextXY(0, platform::Wrap16(platform::GetMaxY() - 10), HelpLine);
}

void Hra::ShutDown() {
    platform::CloseGraph();
    platform::NormVideo();
    platform::ExitProgram(0);
}

void Hra::Play(Observer* observer, std::uint64_t frame) {
    Watcher = observer;
    // A game put back at a frame's end had its start, and the frames up to that one, seen when they ran.
    if (frame == 0) {
        StartUp();
        if (Watcher) Watcher->OnStart(*this);
        SetUpGame();
    }
    // The score line is brought up to date at the start of a frame, so the loop ends before it shows
    // the last frame: when the last helicopter is lost the lives figure still shows 1 above the report,
    // and a hit scored in that frame is missing from it. Intended.
    while (Keyboard.LastKey() != input::EscKey && !Helicopters.IsEmpty()) {
        // The machine's quit comes after the game's own tests, and never before the first frame.
        if (frame > 0 && platform::QuitRequested()) break;
        RunFrame();
        ++frame;
        platform::NoteFrameEnded(frame);
        if (Watcher) Watcher->OnFrame(*this, frame);
    }
    ShowReport();
    if (Watcher) Watcher->OnReportDone(*this);
    TearDownGame();
    ShutDown();
}

}  // namespace game
