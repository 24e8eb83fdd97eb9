// SPDX-License-Identifier: MIT
#pragma once
// A scene object for list tests: it draws nothing and logs, by its id, every Show, Hide,
// box query and its destruction, so that the order of a list's calls can be checked.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lists/seznam.hpp"
#include "objects/bod.hpp"
#include "platform/wrap16.hpp"

namespace testsupport {

class Probe : public objects::Bod {
public:
    // The side of its square box [X, X + Size] x [Y, Y + Size].
    static constexpr std::int16_t Size = 4;

    std::string Id;

    Probe(std::string id, std::vector<std::string>& log, std::int16_t x = 0, std::int16_t y = 0,
          std::string name = "Probe")
        : Bod(x, y, 1), Id(std::move(id)), log_(log) {
        Name = std::move(name);
    }
    ~Probe() override { Log("done"); }

    void Show() override {
        Visible = true;
        Log("show");
    }
    void Hide() override {
        Visible = false;
        Log("hide");
    }
    std::int16_t Top() const override {
        Log("top");
        return Y;
    }
    std::int16_t Bottom() const override {
        Log("bottom");
        return platform::Wrap16(Y + Size);
    }
    std::int16_t Right() const override {
        Log("right");
        return platform::Wrap16(X + Size);
    }
    std::int16_t Left() const override {
        Log("left");
        return X;
    }
    // A probe of the same id, logging to the same log, as this one stands.
    std::unique_ptr<objects::Bod> Clone() const override {
        auto copy = std::make_unique<Probe>(Id, log_, X, Y, Name);
        copy->Color = Color;
        copy->Visible = Visible;
        return copy;
    }

private:
    void Log(const char* what) const { log_.push_back(std::string(what) + " " + Id); }
    std::vector<std::string>& log_;
};

// The probe in a node.
inline const Probe& ProbeIn(const lists::Uzel* node) {
    return static_cast<const Probe&>(*node->Item);
}

}  // namespace testsupport
