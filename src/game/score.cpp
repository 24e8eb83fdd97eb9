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

void Piece(std::string_view text) {
    platform::OutText(text);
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
    Piece("KONEC -> stiskni klavesu.");
    platform::MoveTo(10, 40);
    Piece("Z celkoveho poctu ");
    Piece(IntToStr(EnemyCount));
    Piece(" nepratel");
    platform::MoveTo(10, 60);
    Piece("jsi zasahl ");
    Piece(IntToStr(HitCount));
    Piece(".");
    platform::MoveTo(10, 80);
    Piece("Tomu odpovida uspesnost: ");
    if (HitCount != 0) EnemyRate = Rate(HitCount, EnemyCount);
    Piece(IntToStr(EnemyRate));
    Piece(" %.");
    platform::MoveTo(10, 110);
    Piece("Z celkoveho poctu ");
    Piece(IntToStr(ShotCount));
    Piece(" vystrelu");
    platform::MoveTo(10, 130);
    Piece("jsi se trefil ");
    Piece(IntToStr(HitCount));
    Piece(" krat.");
    platform::MoveTo(10, 150);
    Piece("Tomu odpovida uspesnost: ");
    if (HitCount != 0) ShotRate = Rate(HitCount, ShotCount);
    Piece(IntToStr(ShotRate));
    Piece(" %.");
    platform::MoveTo(10, 180);
    Piece("Z maximalniho poctu zivotu ");
    Piece(IntToStr(LivesPerGame));
    platform::MoveTo(10, 200);
    Piece("ti zbylo ");
    Piece(IntToStr(Helicopters.Count()));
    Piece(".");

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
