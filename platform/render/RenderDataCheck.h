#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace fl {

// The renderer data of every scene file under `assetsDir`/scenes: each MeshRenderer's mesh is a
// primitive, a model that exists and reads as glTF, or empty (built at run time); each texture
// names a file under assets/textures. One message per problem, naming file and JSON path.
std::vector<std::string> checkRenderData(const std::filesystem::path& assetsDir);

} // namespace fl
