/*
 * Walks the scene files and collects one message for each mesh or texture name that the renderer
 * could not use. checkRenderData finds and sorts the files and hands their object lists to
 * Checker::objects, which follows children downwards while building the JSON path, and passes the
 * fields of each MeshRenderer to Checker::renderer. Models are really loaded, with the outcome
 * shared across files through modelErrors. Data of the wrong kind is passed over here, since the
 * scene check reports it.
 */
#include "platform/render/RenderDataCheck.h"

#include "platform/core/JsonFile.h"
#include "platform/render/Model.h"
#include "platform/render/Primitives.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace fl {

namespace {

// Holds references to the caller's path and problem list, so it must not outlive either of them.
struct Checker {
    const std::filesystem::path& assets;
    std::vector<std::string>& problems;
    std::map<std::string, std::string> modelErrors; // file -> "" when good

    // path leads to the fields object, for example "objects[2].children[0].components[1].fields",
    // and the messages add ".mesh" or ".texture" to it. A missing field is no problem.
    void renderer(const std::string& file, const std::string& path, const nlohmann::json& fields) {
        if (!fields.is_object()) return; // the scene check reports kinds
        if (auto m = fields.find("mesh"); m != fields.end() && m->is_string()) {
            const std::string mesh = m->get<std::string>();
            // rfind with position 0 can match only at the start, which makes it a prefix test; the
            // 6 below is the length of "model:".
            if (mesh.rfind("model:", 0) == 0) {
                const std::string name = mesh.substr(6);
                // Names that climb out of assets/models or start at the root are reported without
                // touching the disk.
                if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
                    problems.push_back(file + ": " + path + ".mesh: \"" + mesh +
                                       "\" must name a file inside assets/models");
                } else {
                    auto it = modelErrors.find(name);
                    // Each model is read once however many objects use it, but every use of a bad
                    // one still gets its own message, because the remembered error is tested below
                    // outside this branch.
                    if (it == modelErrors.end()) {
                        std::string error;
                        Model::load(assets / "models" / name, error);
                        it = modelErrors.emplace(name, error).first;
                    }
                    if (!it->second.empty())
                        problems.push_back(file + ": " + path + ".mesh: model \"models/" + name +
                                           "\": " + it->second);
                }
            } else if (!mesh.empty() && !Primitives::isPrimitive(mesh)) {
                problems.push_back(file + ": " + path + ".mesh: unknown primitive \"" + mesh +
                                   "\" (primitives: " + Primitives::names() +
                                   "; models: \"model:NAME.gltf\")");
            }
        }
        if (auto t = fields.find("texture"); t != fields.end() && t->is_string()) {
            const std::string tex = t->get<std::string>();
            std::error_code ec;
            // The tests run from left to right, so the disk is asked only about names that stay
            // inside the folder. With ec passed, a file that cannot be examined counts as missing
            // instead of throwing.
            if (!tex.empty() && (tex.find("..") != std::string::npos || tex.front() == '/' ||
                                 !std::filesystem::is_regular_file(assets / "textures" / tex, ec)))
                problems.push_back(file + ": " + path + ".texture: no texture \"textures/" + tex +
                                   "\"");
        }
    }

    // Recurses through children to any depth. The components of an object come before those of its
    // children, so messages follow the tree from the top.
    void objects(const std::string& file, const std::string& path, const nlohmann::json& list) {
        if (!list.is_array()) return;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& o = list[i];
            if (!o.is_object()) continue;
            const std::string here = path + "[" + std::to_string(i) + "]";
            if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
                for (size_t k = 0; k < cs->size(); ++k) {
                    const auto& c = (*cs)[k];
                    // The scene check reports a "type" that is no string; here it is no renderer.
                    if (!c.is_object()) continue;
                    const auto type = c.find("type");
                    // The string test comes before the comparison so that other kinds of "type"
                    // are skipped. Without "fields" an empty object is checked, which yields no
                    // message.
                    if (type != c.end() && type->is_string() && *type == "MeshRenderer")
                        renderer(file, here + ".components[" + std::to_string(k) + "].fields",
                                 c.value("fields", nlohmann::json::object()));
                }
            if (auto ch = o.find("children"); ch != o.end()) objects(file, here + ".children", *ch);
        }
    }
};

} // namespace

std::vector<std::string> checkRenderData(const std::filesystem::path& assetsDir) {
    std::vector<std::string> problems;
    Checker c{assetsDir, problems, {}};
    std::error_code ec;
    const auto scenes = assetsDir / "scenes";
    // No scenes folder means nothing to check, not a problem.
    if (!std::filesystem::is_directory(scenes, ec)) return problems;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(scenes, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order depends on the file system; sorting gives the same messages in the same
    // order on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        nlohmann::json doc;
        std::string error;
        if (!readJsonFile(f, doc, error)) continue; // the scene check reports it
        const std::string name = std::filesystem::relative(f, scenes, ec).string();
        // Objects placed in the scene and templates share one layout, so both go through the same
        // walk, and the key starts the path. find yields end() when the document is not an object,
        // so such a file is passed over.
        for (const char* key : {"objects", "templates"})
            if (auto it = doc.find(key); it != doc.end()) c.objects(name, key, *it);
    }
    return problems;
}

} // namespace fl
