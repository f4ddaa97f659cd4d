#include "platform/scene/SceneBuilder.h"

#include "platform/core/Blueprint.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneFile.h"

namespace fl {

std::vector<SceneObject*> SceneBuilder::build(World& world, const SceneFile& file) {
    return buildSome(world, file, std::vector<bool>(file.objects().size(), true));
}

std::vector<SceneObject*> SceneBuilder::buildPersistent(World& world, const SceneFile& file) {
    const auto& descs = file.objects();
    std::vector<bool> keep(descs.size());
    const std::vector<int> roots = SceneFile::rootsOf(descs); // acyclic: the file was checked
    for (size_t i = 0; i < descs.size(); ++i)
        keep[i] = descs[static_cast<size_t>(roots[i])].persistent;
    return buildSome(world, file, keep);
}

std::vector<SceneObject*> SceneBuilder::buildSome(World& world, const SceneFile& file,
                                                  const std::vector<bool>& keep) {
    const auto& descs = file.objects();
    const size_t n = descs.size();
    // File index -> blueprint index (-1: left out). A kept object's parent is kept too: whole
    // subtrees are kept or left out.
    std::vector<int> at(n, -1);
    Blueprint bp;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) {
            at[i] = static_cast<int>(bp.things.size());
            bp.things.emplace_back();
        }
    auto target = [&](const SceneFile::Target& t) -> Blueprint::Target {
        if (t.object < 0 || at[static_cast<size_t>(t.object)] < 0) return {};
        return {at[static_cast<size_t>(t.object)], t.component, nullptr};
    };
    for (size_t i = 0; i < n; ++i) {
        if (at[i] < 0) continue;
        const auto& d = descs[i];
        Blueprint::Thing& t = bp.things[static_cast<size_t>(at[i])];
        t.name = d.name;
        t.tag = d.tag;
        t.parent = d.parent >= 0 ? at[static_cast<size_t>(d.parent)] : -1;
        t.active = d.active;
        t.persistent = d.persistent;
        t.isTemplate = d.isTemplate;
        t.position = d.position;
        t.rotation = quatFromEuler(d.rotation);
        t.scale = d.scale;
        t.parts.reserve(d.components.size());
        for (const auto& c : d.components) {
            Blueprint::Part& p = t.parts.emplace_back();
            p.cls = c.cls;
            p.enabled = c.enabled;
            p.fields.reserve(c.fields.size());
            for (const auto& f : c.fields) {
                Blueprint::Field& out = p.fields.emplace_back();
                out.info = f.info;
                out.value = f.value;
                for (const auto& r : f.refs) out.refs.push_back(target(r));
                for (const auto& b : f.bindings)
                    out.bindings.push_back({target(b.target), b.op, b.arg});
            }
        }
    }
    const std::vector<SceneObject*> built = bp.build(world);
    std::vector<SceneObject*> objs(n, nullptr);
    for (size_t i = 0; i < n; ++i)
        if (at[i] >= 0) objs[i] = built[static_cast<size_t>(at[i])];
    return objs;
}

std::vector<SceneObject*> SceneBuilder::load(World& world, const SceneFile& file) {
    std::vector<SceneObject*> objs;
    world.replaceScene(file.sceneName(), [&] { objs = build(world, file); });
    Log::info("scene \"" + file.sceneName() + "\" loaded");
    return objs;
}

} // namespace fl
