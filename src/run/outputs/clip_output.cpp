// SPDX-License-Identifier: MIT
#include "run/outputs/clip_output.hpp"

#include <cstdio>
#include <utility>

#include "platform/crt.hpp"

namespace run {

ClipOutput::ClipOutput(std::string option, std::string path, int scale, std::unique_ptr<ClipEncoder> encoder)
    : option_(std::move(option)), path_(std::move(path)), scale_(scale), clip_(std::move(encoder)) {}

void ClipOutput::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({option_, path_, path_, FileUse::Output});
}

bool ClipOutput::Open(std::string& error) {
    return clip_.Open(path_, scale_, error);
}

int ClipOutput::Finish(int code) {
    std::string error;
    if (!clip_.Finish(platform::GameTime(), error)) std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    return code;
}

RefusedClip::RefusedClip(std::string option, std::string path, std::string refusal)
    : option_(std::move(option)), path_(std::move(path)), refusal_(std::move(refusal)) {}

void RefusedClip::NameFiles(std::vector<NamedFile>&, std::vector<NamedFile>& outputs) const {
    outputs.push_back({option_, path_, path_, FileUse::Output});
}

bool RefusedClip::Open(std::string& error) {
    error = refusal_;
    return false;
}

}  // namespace run
