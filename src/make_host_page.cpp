// SPDX-License-Identifier: MIT
// The browser's hosts: the page's own, on the real clock for a player, on the virtual clock for a
// scripted game drawn to the canvas as it goes, or on the real clock again for a recording played back.

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "make_host.hpp"
#include "platform/hosts/host_web.hpp"
#include "platform/hosts/host_web_keys.hpp"
#include "run/images/png.hpp"
#include "system/files.hpp"
#include "system/held_files.hpp"
#include "texts/catalogue.hpp"

namespace {
// The tests' speed-up of the page's real clock, which the page hands over before main; 1 when it did not.
int TestClockRate = 1;
}  // namespace

// The page's window is the page itself: there is nothing to load.
bool PrepareWindow(const run::Options&, std::string&) {
    return true;
}

// The page's script starts games alone: the text of --help, --version and --info, most of it the desktop's,
// would be a download that no player can ask for.
bool AnswersQuestions() {
    return false;
}

std::optional<std::string> LastUnfinishedKeptGame() {
    return std::nullopt;
}

void AfterGameKeptHere(const std::string&) {}

run::ScoresResult RunScoresHere(const run::ScoresRequest&) {
    run::ScoresResult result;
    result.Code = 2;
    result.Error = std::string(texts::Tr("vrtulnik: the page shows its hall of fame itself, not by --scores"));
    return result;
}

std::unique_ptr<platform::Host> MakeHost(HostRequest request) {
    // As on the desktop, a script without --headless is a recording to watch.
    const platform::WebClock clock = request.Headless      ? platform::WebClock::Virtual
                                     : request.ScriptGiven ? platform::WebClock::Playback
                                                           : platform::WebClock::Real;
    auto host = std::make_unique<platform::WebHost>(clock, std::move(request.Script), request.FramesGiven, TestClockRate);
    if (request.ResumeAt && clock == platform::WebClock::Playback) host->ResumeAt(*request.ResumeAt);
    return host;
}

std::function<void(std::string_view)> TraceWatcher() {
    return platform::PublishToPage;
}

namespace {
// The page's own address, which the page hands over before main; empty when it did not.
std::string PageAddress;
}  // namespace

run::WindowStart StartWindowFor(const run::Options& options) {
    // No settings file here: the command line is all a window would start with.
    run::WindowStart start;
    start.Values = run::WithCommandLine(run::Settings{}, options);
    return start;
}

run::RecordingOrigin DescribeRun(const HostRequest&, std::span<const std::string_view>) {
    run::RecordingOrigin origin;
    origin.Host = "page";
    // The browser tells of the system it runs on only what it chooses to; the page asks for no more.
    const std::string platform =
        emscripten_run_script_string("(navigator.userAgentData && navigator.userAgentData.platform) || "
                                     "navigator.platform || ''");
    origin.System = platform.empty() ? "browser" : platform + " (browser)";
    // The command line is the page's own making; the address is what a player chose, and shares.
    origin.Address = PageAddress;
    return origin;
}

// Called by the page before main: its address, which a recording made in it names.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_set_address(const char* address) {
    PageAddress = address != nullptr ? address : "";
}

// Called by the page before main when a test asks for it (window.vrtulnikTestClockRate): game time on the
// real clock runs rate times faster (1 to 64; anything else is the real clock), as the window's
// VRTULNIK_TEST_CLOCK_RATE does, for the checks of the page's mechanics that need not wait for real time.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_set_test_clock_rate(int rate) {
    TestClockRate = rate >= 1 && rate <= 64 ? rate : 1;
}

// The page's files, which the program holds in its memory: the page makes the game's folder and puts a
// script there before main, and takes the trace, the recording and the screenshots from there.

// Makes the folder at path and the folders above it; 1 when it is there.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_make_folder(const char* path) {
    std::string failed;
    return sys::MakeFolders(path, 0777, failed) == 0 ? 1 : 0;
}

// Puts size bytes from data at path, in place of the file there; 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_put_file(const char* path, const char* data, int size) {
    return sys::PutFile(path, std::string_view(data, size > 0 ? static_cast<std::size_t>(size) : 0)) == 0 ? 1 : 0;
}

// Adds size bytes from data at the end of the file at path: the page hands a recording over in pieces, so
// that a large one never stands whole in one of its strings; 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_append_file(const char* path, const char* data, int size) {
    return sys::AppendFile(path, std::string_view(data, size > 0 ? static_cast<std::size_t>(size) : 0)) == 0 ? 1 : 0;
}

// The size of the file at path, or -1 when there is no such file.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_file_size(const char* path) {
    const std::string* held = sys::HeldFile(path);
    return held != nullptr ? static_cast<int>(held->size()) : -1;
}

// Where what the file at path holds begins, until the file next changes; null when there is no such file.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vrtulnik_file_data(const char* path) {
    const std::string* held = sys::HeldFile(path);
    return held != nullptr ? held->data() : nullptr;
}

// Called by the page's screenshot button: the canvas as it is now, as a PNG file at path (among the page's
// files); 1 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int vrtulnik_screenshot(const char* path) {
    std::string error;
    if (run::WritePng(path, platform::CanvasPicture(), error)) return 1;
    std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    return 0;
}

// The page's touch controls, for a player without a mouse or keys. They reach the game as the mouse and
// the keyboard do, through the host that takes the page's input; without one (a scripted game, the game
// over) they do nothing.

// A finger on the picture at (clientX, clientY) of the page: the pointer goes there.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_touch_point(double clientX, double clientY) {
    if (auto* host = platform::WebHost::Listening()) host->QueuePointer(emscripten_get_now(), clientX, clientY);
}

// A finger on the picture used as a touchpad moved by (dx, dy) CSS pixels, at the page's speed already: the
// pointer moves as far, as a captured mouse's does.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_touch_motion(double dx, double dy) {
    if (auto* host = platform::WebHost::Listening()) host->QueueMotion(emscripten_get_now(), dx, dy);
}

// A touch button for the driver's button (0 left, 1 right) pressed (down 1) or let go (down 0). A tap is
// shorter than a frame, so its release always waits until a frame has seen the press.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_touch_button(int button, int down) {
    if (button < 0 || button > 2) return;
    if (auto* host = platform::WebHost::Listening())
        host->QueueButton(emscripten_get_now(), static_cast<std::uint16_t>(button), down != 0, true);
}

// A touch button for a key: the character code (1 to 255) it types.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_touch_key(int code) {
    if (code < 1 || code > 255) return;
    if (auto* host = platform::WebHost::Listening())
        host->QueueKey(emscripten_get_now(), platform::EventKind::Key, static_cast<std::uint8_t>(code));
}

// A playback's button, named by the page's key it stands for (" ", "+", "-", "ArrowLeft", "ArrowRight"): it
// acts as that key does. Without a playback it does nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_playback_key(const char* key) {
    const std::optional<platform::PlaybackKey> playbackKey = platform::PagePlaybackKey(key);
    if (auto* host = platform::WebHost::Playing(); host != nullptr && playbackKey)
        host->PlaybackKeyPressed(*playbackKey, false);
}

// The playback's slider, let go at ms of game time: a seek there (kept to the recording). Without a
// playback it does nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void vrtulnik_playback_seek(double ms) {
    if (auto* host = platform::WebHost::Playing()) host->SeekTo(ms > 0 ? static_cast<std::uint64_t>(ms) : 0);
}
