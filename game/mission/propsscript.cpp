/*
 * Detaches the prop from its parent on the first "Ground" contact; GroundTrigg, which scene data
 * can preset, makes later contacts return early.
 */
#include "game/mission/propsscript.h"

#include "platform/device/Device.h"

namespace fl {

void propsscript::describe(Schema<propsscript>& s) {
    s.field("GroundTrigg", &propsscript::GroundTrigg);
}

void propsscript::onContact(SceneObject& other) {
    if (GroundTrigg || !other.compareTag("Ground")) return;
    world().get<Device>().vibrate();
    object().setParent(nullptr);
    setEnabled(false);
    GroundTrigg = true;
}

} // namespace fl
