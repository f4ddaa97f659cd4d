#include "game/presentation/doomoffset.h"

#include "platform/render/MeshRenderer.h"

namespace fl {

void doomoffset::describe(Schema<doomoffset>& s) {
    s.field("scrollSpeed", &doomoffset::scrollSpeed);
}

void doomoffset::onStart() {
    waterMaterial = &object().get<MeshRenderer>().instanceMaterial();
}

void doomoffset::onFrame() {
    if (!waterMaterial) return; // no renderer: the error was logged at the start
    const float t = static_cast<float>(time().time) * scrollSpeed;
    waterMaterial->textureOffset = {t, 0};
}

} // namespace fl
