#pragma once
// The desktop window (SDL2): a 4:3 picture with sharp pixels, the OS pointer as the driver's pointer.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.hpp"
#include "platform/script_feed.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

struct WindowSettings {
    int Scale = 0;  // 0: the largest integer scale that fits the desktop
    bool Fullscreen = false;
    bool Capture = false;
    // A recording to play back; real input then only quits or works the machine's keys.
    std::optional<std::vector<InputEvent>> Playback;
};

class SdlHost : public Host {
public:
    explicit SdlHost(WindowSettings settings);
    ~SdlHost() override;

    bool Open(Adapter adapter) override;
    void Close() override;
    void Present(Framebuffer& screen) override;
    void Pause(std::uint64_t start, std::uint16_t ms) override;
    std::uint64_t WaitForInput(std::uint64_t now) override;
    void WarpPointer(std::uint16_t x, std::uint16_t y) override;
    bool QuitRequested(std::uint64_t now) override;
    std::uint64_t TimeOfDayMs() const override;

private:
    struct Rect {
        int X, Y, W, H;
    };
    // Handles one OS event; true when it reached the game as input.
    bool Handle(const SDL_Event& event, std::uint64_t stamp);
    bool HandleKeyDown(const SDL_Event& event, std::uint64_t stamp);
    void DeliverPointer(int windowX, int windowY, std::uint64_t stamp);
    // Where the picture lies in the window, in window coordinates.
    Rect PictureRect() const;
    void ToggleFullscreen();
    void UpdateTitle();
    void Redraw();

    WindowSettings settings_;
    ScriptFeed playback_;
    bool playing_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 640;
    int height_ = 480;
    std::vector<std::uint32_t> rgb_;
    bool quit_ = false;
    bool videoStarted_ = false;
};

}  // namespace platform
