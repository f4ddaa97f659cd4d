/*
 * Plays a script's actions when their times come, with two cursors that each walk the whole list.
 * beforeFrame moves nextRaw_ and carries out input, clock, quality and end actions ahead of a
 * frame; pollInput moves next_ inside the frame and carries out the rest. Each cursor steps over
 * the other's kinds, so no action runs twice. Both stop at the first action that is not due yet,
 * so the list has to be in time order.
 */
#include "app/ScriptDriver.h"

#include "platform/adnetworks/LocalClock.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/UiSystem.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace fl {

ScriptDriver::ScriptDriver(PlayScript script) : script_(std::move(script)) {
    if (script_.cutShortLine)
        Log::info("script: line " + std::to_string(script_.cutShortLine) +
                  " of the recording is cut short (the game stopped while writing it); it is "
                  "played up to the line before");
}

ScriptDriver::~ScriptDriver() {
    // The clock set by a `clock` action belongs to LocalClock, not to this object, and would
    // outlive it.
    if (clockBase_) LocalClock::useDeviceClock();
}

bool ScriptDriver::beforeTheFrame(const ScriptAction& a) {
    using K = ScriptAction::Kind;
    return a.kind == K::Input || a.kind == K::Clock || a.kind == K::Quality || a.kind == K::End;
}

// Both cursors must be through: with a click as the last action, nextRaw_ may have stepped over it
// while next_ still waits in front of it.
bool ScriptDriver::finished() const {
    return next_ >= script_.actions.size() && nextRaw_ >= script_.actions.size();
}

void ScriptDriver::pollInput(World& world) {
    const double now = world.time().unscaledTime;
    // The 1e-9 absorbs rounding in summed frame times: an action at 0.05 is still due when three
    // frames of 1/60 s add up to a hair less.
    for (; next_ < script_.actions.size() && script_.actions[next_].at <= now + 1e-9; ++next_)
        if (!beforeTheFrame(script_.actions[next_])) perform(world, script_.actions[next_]);
}

bool ScriptDriver::beforeFrame(World& world, double frameTime) {
    // The device's clock moves with the run: a base of 1000 taken at frame time 2.0 reads 1000.5
    // at 2.5. It is set before the actions, so a new `clock` action due now overrides it.
    if (clockBase_)
        LocalClock::setForTests(LocalClock::TimePoint(
            std::chrono::duration_cast<LocalClock::Duration>(std::chrono::duration<double>(
                static_cast<double>(*clockBase_) + (frameTime - clockFrom_)))));
    for (; nextRaw_ < script_.actions.size() && script_.actions[nextRaw_].at <= frameTime + 1e-9;
         ++nextRaw_) {
        const ScriptAction& a = script_.actions[nextRaw_];
        if (beforeTheFrame(a) && !performBefore(world, a, frameTime)) {
            // The return skips the loop's own increment; without this one `end` would stay next in
            // line and finished() could not become true.
            ++nextRaw_;
            return false;
        }
    }
    return true;
}

bool ScriptDriver::performBefore(World& world, const ScriptAction& a, double frameTime) {
    switch (a.kind) {
    case ScriptAction::Kind::Input:
        if (!player_) player_.emplace(world);
        player_->apply(a.input);
        return true;
    case ScriptAction::Kind::Clock:
        clockBase_ = a.clock;
        clockFrom_ = frameTime;
        LocalClock::setForTests(LocalClock::TimePoint(std::chrono::seconds(a.clock)));
        return true;
    case ScriptAction::Kind::Quality:
        if (auto* render = world.service<RenderSettings>())
            render->setQualityLevel(a.quality, "as the recorded window picked it");
        return true;
    case ScriptAction::Kind::End:
        Log::info("script: " + Log::excerpt(a.text));
        return false;
    default:
        return true;
    }
}

bool ScriptDriver::logPlayerVehicle(World& world, const char* prefix) {
    const SceneObject* player = world.findWithTag("Player");
    if (!player) return false;
    const glm::vec3 p = player->position();
    char at[96];
    std::snprintf(at, sizeof at, "%a %a %a", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    Log::info(std::string(prefix) + ": the player's vehicle is at " + at);
    return true;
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
        vehicleLogged_ = logPlayerVehicle(world, "script");
        world.get<Device>().quit();
        break;
    case ScriptAction::Kind::Drive:
        // An unset callback and one that returns false end in the same error.
        if (a.keys ? !driveKeys || !driveKeys(world) : !drive || !drive(world, a.on))
            Log::error("drive: there is no vehicle to drive here");
        break;
    case ScriptAction::Kind::CloseAd:
        if (!closeAd || !closeAd(world)) Log::error("close-ad: no advert is on screen");
        break;
    default: // handed over before the frame
        break;
    }
}

} // namespace fl
