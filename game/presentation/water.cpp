#include "game/presentation/water.h"

#include "platform/render/MeshRenderer.h"

namespace fl {

void water::describe(Schema<water>& s) {
    s.field("scrollSpeed", &water::scrollSpeed);
}

void water::onStart() {
    waterMaterial = &object().get<MeshRenderer>().instanceMaterial();
}

void water::onFrame() {
    if (!waterMaterial) return; // no renderer: the error was logged at the start
    const float t = static_cast<float>(time().time) * scrollSpeed;
    waterMaterial->textureOffset = {0, t};
}

} // namespace fl
