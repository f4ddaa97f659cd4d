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
    if (roll < 72) {
        clickSomething(world);
    } else if (roll < 82) {
        Log::info("soak: key escape");
        world.get<Input>().tapKey(Key::Escape);
        ++counts_.backKeys;
    } else if (roll < 88) {
        if (closeAd && closeAd(world)) {
            Log::info("soak: close-ad");
            ++counts_.adsClosed;
        }
    } else {
        // Mostly on: a mission that is driven gets to its end and the results screen.
        const bool on = roll < 97;
        if (drive && world.findWithTag("Player") && drive(world, on)) {
            Log::info(std::string("soak: drive ") + (on ? "on" : "off"));
            ++counts_.drives;
        }
    }
}

bool SoakDriver::clickSomething(World& world) {
    UiSystem& ui = world.get<UiSystem>();
    struct Choice {
        std::string className, op;
        OpArg arg;
    };
    std::vector<Choice> choices, open; // open: not covered, a finger would reach it
    ui.forEachVisible([&](UiElement& e) {
        auto* b = dynamic_cast<Button*>(&e);
        if (!b || !b->isInteractable()) return;
        // The binding that says what the button is for: the last one (the first is often the
        // click sound).
        for (size_t i = b->onClick.size(); i-- > 0;) {
            const Binding& binding = b->onClick[i];
            const Component* target = binding.target.tryGet();
            if (!target) continue;
            choices.push_back({target->className(), binding.op, binding.arg});
            if (UiElement* hit = ui.hitTest(b->center()); hit && UiSystem::controlFor(*hit) == b)
                open.push_back(choices.back());
            break;
        }
    });
    if (choices.empty()) return false;
    const Choice& c = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng_)];
    Log::info("soak: click " + c.className + "." + c.op);
    std::string refused = ui.click(c.className, c.op, c.arg);
    ++counts_.clicks;
    if (!refused.empty()) {
        ++counts_.refused;
        Log::error("click " + c.className + "." + c.op + " refused: " + refused);
    }
    return refused.empty();
}

} // namespace fl
