// SPDX-License-Identifier: MIT
// Turns scripts into inputs of the game fuzzer: make_game_corpus OUT_DIR SCRIPT...
// Each SCRIPT becomes OUT_DIR/NAME.bin, so that fuzzing starts from whole games worth playing.

#include <cstdio>
#include <filesystem>
#include <string>

#include "game_input.hpp"
#include "run/recordings/script.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_game_corpus OUT_DIR SCRIPT...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    int code = 0;
    for (int i = 2; i < argc; ++i) {
        const run::ScriptResult loaded = run::LoadScript(argv[i]);
        if (!loaded.Ok) {
            std::fprintf(stderr, "make_game_corpus: %s\n", loaded.Error.c_str());
            code = 2;
            continue;
        }
        fuzz::GameInput input;
        input.Adapter = loaded.Value.ScriptAdapter.value_or(platform::Adapter::Vga);
        // The fuzzer's seed is 32 bits, as --seed is; a recording's wider seed keeps its low half.
        input.Seed = static_cast<std::uint32_t>(loaded.Value.Seed.value_or(0));
        input.Events = loaded.Value.Events.ToVector();
        const auto bytes = fuzz::EncodeGameInput(input);
        if (fuzz::DecodeGameInput(bytes).Events != input.Events) {
            std::fprintf(stderr, "make_game_corpus: %s does not survive encoding\n", argv[i]);
            code = 1;
            continue;
        }
        const std::filesystem::path target = out / (std::filesystem::path(argv[i]).stem().string() + ".bin");
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "make_game_corpus: cannot write %s\n", target.c_str());
            code = 1;
        }
    }
    return code;
}
