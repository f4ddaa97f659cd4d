/*
 * Writes the game time as the sky's angle each frame, so 90 s gives 90 without any stored state.
 */
#include "game/presentation/skyboxrotate.h"

#include "platform/render/RenderSettings.h"

namespace fl {

void skyboxrotate::describe(Schema<skyboxrotate>&) {}

void skyboxrotate::onFrame() {
    static const std::string kRotation = "_Rotation";
    world().get<RenderSettings>().sky.setFloat(kRotation, static_cast<float>(time().time));
}

} // namespace fl
