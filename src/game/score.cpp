// SPDX-License-Identifier: MIT
// The score line during play and the report at the end.

#include <cmath>

#include "game/hra.hpp"
#include "game/int_to_str.hpp"
#include "game/observer.hpp"
#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/quit.hpp"

namespace game {

namespace {
constexpr std::int16_t LivesPerGame = 3;

// Hits per launch in percent, rounded half away from zero and stored in 16 bits.
std::int16_t Rate(std::int16_t hits, std::int16_t launched) {
    // A zero divisor with hits can only follow a wrapped counter in a very long game; the rate
    // is then shown as 0 rather than stopping the program.
    if (launched == 0) return 0;
    const double percent = static_cast<double>(hits) / static_cast<double>(launched) * 100.0;
    // |percent| stays below 32768 * 100, so the conversion is exact; the store wraps at 16 bits.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(std::round(percent)));
}
}  // namespace

void Hra::UpdateScore() {
    if (Helicopters.Count() == LivesShown && HitsShown == HitCount) return;
    std::int16_t x = static_cast<std::int16_t>(platform::GetMaxX() / 4);
    // A figure is removed by drawing it again in the background colour.
    platform::SetColor(platform::GetBkColor());
    platform::OutTextXY(x, 0, IntToStr(LivesShown));
    platform::SetColor(15);
    LivesShown = Helicopters.Count();
    platform::OutTextXY(x, 0, IntToStr(LivesShown));
    x = static_cast<std::int16_t>(platform::GetMaxX() / 2);
    platform::SetColor(platform::GetBkColor());
    platform::OutTextXY(x, 0, IntToStr(HitsShown));
    HitsShown = HitCount;
    platform::SetColor(15);
    platform::OutTextXY(x, 0, IntToStr(HitsShown));
}

void Hra::ShowReport() {
    const int maxX = platform::GetMaxX();
    const int maxY = platform::GetMaxY();
    platform::SetViewPort(static_cast<std::int16_t>(maxX / 4), static_cast<std::int16_t>(maxY / 4),
                          static_cast<std::int16_t>(maxX * 3 / 4), static_cast<std::int16_t>(maxY * 3 / 4),
                          true);
    platform::ClearViewPort();
    platform::SetFillPattern(SavedPattern, 1);
    platform::FloodFill(0, 0, platform::GetMaxColor());
    platform::SetColor(14);

    // On a 350-row screen the box ends above the last two lines, which are clipped away.
    platform::MoveTo(10, 10);
    platform::OutText("KONEC -> stiskni klavesu.");
    platform::MoveTo(10, 40);
    platform::OutText("Z celkoveho poctu ");
    platform::OutText(IntToStr(EnemyCount));
    platform::OutText(" nepratel");
    platform::MoveTo(10, 60);
    platform::OutText("jsi zasahl ");
    platform::OutText(IntToStr(HitCount));
    platform::OutText(".");
    platform::MoveTo(10, 80);
    platform::OutText("Tomu odpovida uspesnost: ");
    if (HitCount != 0) EnemyRate = Rate(HitCount, EnemyCount);
    platform::OutText(IntToStr(EnemyRate));
    platform::OutText(" %.");
    platform::MoveTo(10, 110);
    platform::OutText("Z celkoveho poctu ");
    platform::OutText(IntToStr(ShotCount));
    platform::OutText(" vystrelu");
    platform::MoveTo(10, 130);
    platform::OutText("jsi se trefil ");
    platform::OutText(IntToStr(HitCount));
    platform::OutText(" krat.");
    platform::MoveTo(10, 150);
    platform::OutText("Tomu odpovida uspesnost: ");
    if (HitCount != 0) ShotRate = Rate(HitCount, ShotCount);
    platform::OutText(IntToStr(ShotRate));
    platform::OutText(" %.");
    platform::MoveTo(10, 180);
    platform::OutText("Z maximalniho poctu zivotu ");
    platform::OutText(IntToStr(LivesPerGame));
    platform::MoveTo(10, 200);
    platform::OutText("ti zbylo ");
    platform::OutText(IntToStr(Helicopters.Count()));
    platform::OutText(".");

    if (Watcher) Watcher->OnReport(*this);
    // Shown at once, so that a game ended by a quit still shows its report before the window goes.
    platform::ShowScreen();
    // The key is only looked at, never read: it stays for whoever reads the keyboard next.
    while (!platform::KeyPressed()) {
        if (platform::QuitRequested()) break;
        platform::WaitForInput();
    }
}

}  // namespace game
