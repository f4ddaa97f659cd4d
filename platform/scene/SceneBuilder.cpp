/*
 * Makes world objects from the blueprint that a checked scene file carries. The full build hands
 * that blueprint straight over; the persistent one first copies the kept things into a smaller
 * blueprint and renumbers the indices inside it. load runs the full build within
 * World::replaceScene.
 */
#include "platform/scene/SceneBuilder.h"

#include "platform/core/Blueprint.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneFile.h"

namespace fl {

std::vector<SceneObject*> SceneBuilder::build(World& world, const SceneFile& file) {
    return file.blueprint().build(world);
}

std::vector<SceneObject*> SceneBuilder::buildPersistent(World& world, const SceneFile& file) {
    const auto& all = file.blueprint().things;
    const size_t n = all.size();
    const std::vector<int> roots = SceneFile::rootsOf(all); // acyclic: the file was checked
    // File index -> index among the kept (-1: left out). Whole subtrees are kept or left out,
    // so a kept object's parent is kept too.
    std::vector<int> at(n, -1);
    Blueprint kept;
    for (size_t i = 0; i < n; ++i)
        if (all[static_cast<size_t>(roots[i])].persistent) {
            // With four things of which 1 and 3 are kept, at becomes {-1, 0, -1, 1}.
            at[i] = static_cast<int>(kept.things.size());
            kept.things.push_back(all[i]);
        }
    // A target that was left out is cleared as a whole, its component index too. That of a kept
    // target stays right, since the parts are copied in their order.
    auto remap = [&](Blueprint::Target& t) {
        if (t.object >= 0 && at[static_cast<size_t>(t.object)] < 0) t = {};
        if (t.object >= 0) t.object = at[static_cast<size_t>(t.object)];
    };
    for (Blueprint::Thing& t : kept.things) {
        if (t.parent >= 0) t.parent = at[static_cast<size_t>(t.parent)];
        for (Blueprint::Part& p : t.parts)
            for (Blueprint::Field& f : p.fields) {
                for (auto& r : f.refs) remap(r);
                for (auto& b : f.bindings) remap(b.target);
            }
    }
    const std::vector<SceneObject*> built = kept.build(world);
    // Back to file indices, so the result lines up with blueprint().things.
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
