#pragma once

namespace fl {

// Registers the components of what the window draws (MeshRenderer), for scene files.
void registerRenderTypes();

} // namespace fl
