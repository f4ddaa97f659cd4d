#include "game/presentation/TextureScroll.h"

#include "platform/render/MeshRenderer.h"

namespace fl {

void TextureScroll::onStart() {
    waterMaterial = &object().get<MeshRenderer>().instanceMaterial();
}

void TextureScroll::onFrame() {
    if (!waterMaterial) return; // no renderer: the error was logged at the start
    const float t = static_cast<float>(time().time) * scrollSpeed;
    waterMaterial->textureOffset = axis_ * t;
}

} // namespace fl
