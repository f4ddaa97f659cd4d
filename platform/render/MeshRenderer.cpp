/*
 * Tells the schema which members scene data can set and under which names; generated, wheelSpin
 * and wheelSteer are left out, since running code sets those.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Schema.h"

namespace fl {

void MeshRenderer::describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("size", &MeshRenderer::size);
    s.field("offset", &MeshRenderer::offset);
    s.field("castShadows", &MeshRenderer::castShadows);
    s.field("emission", &MeshRenderer::emission);
    s.field("color", &MeshRenderer::color);
    s.field("texture", &MeshRenderer::texture);
    s.field("textureScale", &MeshRenderer::textureScale);
}

} // namespace fl
