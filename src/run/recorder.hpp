#pragma once
// The recording of a run: every input event the game receives, as a script that replays the same game.

#include <cstdint>
#include <string>

#include "platform/adapter.hpp"
#include "run/output_file.hpp"

namespace run {

// Open before the run, Start once the seed is known, Finish after it; nothing is written before Start.
class Recorder {
public:
    // Starts the file at path; false with "PATH: why" when it cannot be made there.
    bool Open(const std::string& path, std::string& error);
    // Writes the header with the seed in use and the adapter, then every event delivered from now on.
    void Start(std::uint64_t seed, platform::Adapter adapter);
    // Stops recording, adds the quit the run ended with, if any, and the trailer, and commits the file.
    void Finish();

private:
    // After the first failed write nothing more is written, and the game goes on without the recording.
    void Write(const std::string& text);

    OutputFile file_;
    bool failed_ = false;
};

}  // namespace run
