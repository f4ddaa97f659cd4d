#include "app/SoakDriver.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#include <vector>

namespace fl {

void SoakDriver::pollInput(World& world) {
    const double now = world.time().unscaledTime;
    if (now + 1e-9 < next_) return;
    next_ = now + std::uniform_real_distribution<double>(0.2, 1.5)(rng_);
    act(world);
}

void SoakDriver::act(World& world) {
    // While a full-screen advert is up nothing else reaches the game, so it is closed often.
    if (adShowing && adShowing() && std::uniform_int_distribution<int>(0, 2)(rng_) > 0) {
        if (closeAd && closeAd(world)) ++counts_.adsClosed;
        return;
    }
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
    // In a mission the autopilot gets a good share, so that missions end and pay.
    const bool inMission = world.findWithTag("Player") != nullptr;
    if (inMission && roll < 35) {
        const bool on = roll < 33;
        if (drive && drive(world, on)) {
            Log::info(std::string("soak: drive ") + (on ? "on" : "off"));
            ++counts_.drives;
        }
    } else if (roll < 80) {
        clickSomething(world);
    } else if (roll < 90) {
        Log::info("soak: key escape");
        world.get<Input>().tapKey(Key::Escape);
        ++counts_.backKeys;
    } else if (closeAd && closeAd(world)) {
        Log::info("soak: close-ad");
        ++counts_.adsClosed;
    }
}

bool SoakDriver::clickSomething(World& world) {
    UiSystem& ui = world.get<UiSystem>();
    struct Choice {
        Button* button;
        std::vector<const Binding*> bindings;
        bool open; // not covered: a finger would reach it
    };
    std::vector<Choice> choices;
    ui.forEachVisible([&](UiElement& e) {
        auto* b = dynamic_cast<Button*>(&e);
        if (!b || !b->isInteractable()) return;
        Choice c{b, {}, false};
        for (const Binding& binding : b->onClick)
            if (binding.target.tryGet()) c.bindings.push_back(&binding);
        if (c.bindings.empty()) return;
        if (UiElement* hit = ui.hitTest(b->center()); hit && UiSystem::controlFor(*hit) == b)
            c.open = true;
        choices.push_back(std::move(c));
    });
    if (choices.empty()) return false;
    std::vector<const Choice*> open;
    for (const auto& c : choices)
        if (c.open) open.push_back(&c);
    // Mostly what a player would press; now and then something covered, which is refused.
    const Choice* pick = nullptr;
    if (!open.empty() && std::uniform_int_distribution<int>(0, 9)(rng_) > 0)
        pick = open[std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng_)];
    else
        pick = &choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng_)];
    // A script click names a class, an operation and an argument; one that no other button on
    // screen shares presses this button. A button with none of its own is tapped at its centre.
    auto shared = [&](const Binding& mine) {
        for (const auto& c : choices) {
            if (c.button == pick->button) continue;
            for (const Binding* other : c.bindings)
                if (other->op == mine.op && other->arg == mine.arg &&
                    other->target->className() == mine.target->className())
                    return true;
        }
        return false;
    };
    const Binding* own = nullptr;
    for (const Binding* b : pick->bindings)
        if (!shared(*b)) own = b;
    ++counts_.clicks;
    if (!own) {
        Log::info("soak: tap " + pick->button->object().name());
        world.get<Input>().tap(pick->button->center());
        return true;
    }
    const std::string cls = own->target->className();
    Log::info("soak: click " + cls + "." + own->op);
    std::string refused = ui.click(cls, own->op, own->arg);
    if (!refused.empty()) {
        ++counts_.refused;
        Log::error("click " + cls + "." + own->op + " refused: " + refused);
    }
    return refused.empty();
}

} // namespace fl
