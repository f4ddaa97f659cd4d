/*
 * Puts MeshRenderer into the shared ClassRegistry under its own class name.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/Schema.h"
#include "platform/render/MeshRenderer.h"

namespace fl {

void registerRenderTypes() {
    ClassRegistry::instance().add<MeshRenderer>("MeshRenderer");
}

} // namespace fl
