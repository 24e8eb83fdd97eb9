// SPDX-License-Identifier: MIT
#include "game/rules_snapshot.hpp"

#include <memory>

#include "game/hra.hpp"
#include "input/mys.hpp"
#include "lists/seznam.hpp"
#include "objects/bod.hpp"

namespace game {

namespace {

// Objects in a list, for the memory a copy holds: each is a node and an object of its own.
std::size_t Objects(const lists::Seznam& list) {
    std::size_t n = 0;
    list.ForEachItem([&n](const objects::Bod&) { ++n; });
    return n;
}

class RulesCopy final : public platform::RulesState {
public:
    RulesCopy() {
        Game_.CopyFrom(Game());
        Mouse_ = input::KeepMys();
    }
    std::size_t Bytes() const override {
        const std::size_t objects = Objects(Game_.Helicopters) + Objects(Game_.Bombs) + Objects(Game_.Shots) +
                                    Objects(Game_.Ships) + Objects(Game_.Rockets) + Objects(Game_.Birds);
        // Each list's sentinel is a node too. An object's kind adds no field to Bod.
        return sizeof(RulesCopy) + (objects + 6) * sizeof(lists::Uzel) + objects * sizeof(objects::Bod);
    }
    void PutBack() const {
        Game().CopyFrom(Game_);
        input::RestoreMys(Mouse_);
    }

private:
    Hra Game_;
    input::MysWords Mouse_;
};

}  // namespace

platform::RulesKeeper RulesOfTheRun() {
    return {[]() -> std::unique_ptr<platform::RulesState> { return std::make_unique<RulesCopy>(); },
            [](const platform::RulesState& kept) { static_cast<const RulesCopy&>(kept).PutBack(); }};
}

}  // namespace game
