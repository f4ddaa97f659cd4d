#include "app/ScriptDriver.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

#include <cstdio>
#include <string>

namespace fl {

void ScriptDriver::pollInput(World& world) {
    const double now = world.time().unscaledTime;
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9)
        perform(world, script_.actions[next_++]);
}

void ScriptDriver::perform(World& world, const ScriptAction& a) {
    Log::info("script: " + Log::excerpt(a.text));
    switch (a.kind) {
    case ScriptAction::Kind::Click: {
        std::string refused = world.get<UiSystem>().click(a.className, a.op, a.arg);
        if (!refused.empty())
            Log::error(Log::excerpt("click " + a.className + "." + a.op) +
                       " refused: " + Log::excerpt(refused, 400));
        break;
    }
    case ScriptAction::Kind::Key:
        world.get<Input>().tapKey(Key::Escape);
        break;
    case ScriptAction::Kind::Quit:
        // Where the player's vehicle ended, exactly (hexadecimal floats), so that two runs can
        // be compared bit for bit.
        if (const SceneObject* player = world.findWithTag("Player")) {
            const glm::vec3 p = player->position();
            char at[96];
            std::snprintf(at, sizeof at, "%a %a %a", static_cast<double>(p.x),
                          static_cast<double>(p.y), static_cast<double>(p.z));
            Log::info(std::string("script: the player's vehicle is at ") + at);
        }
        world.get<Device>().quit();
        break;
    case ScriptAction::Kind::Drive:
        if (!drive || !drive(world, a.on)) Log::error("drive: there is no vehicle to drive here");
        break;
    case ScriptAction::Kind::CloseAd:
        if (!closeAd || !closeAd(world)) Log::error("close-ad: no advert is on screen");
        break;
    }
}

} // namespace fl
