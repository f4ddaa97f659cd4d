#pragma once
#include <vector>

namespace fl {

class SceneFile;
class SceneObject;
class World;

// Turns a checked scene file's blueprint into objects of a world. Main thread.
class SceneBuilder {
  public:
    // Creates the file's objects in file order (templates as templates), then parents,
    // transforms, tags, active flags, components, enabled flags and last the field values, so
    // every reference finds its target. Call it inside World::replaceScene (or a batch): the
    // objects wake together once it returns. Returns the objects by file index.
    static std::vector<SceneObject*> build(World& world, const SceneFile& file);
    // Only the persistent roots and their subtrees; references to objects left out read as
    // empty. Entries of left-out objects are nullptr. The same batching rule as build().
    static std::vector<SceneObject*> buildPersistent(World& world, const SceneFile& file);
    // Replaces the world's scene with the file's (persistent objects stay) and logs
    // `scene "NAME" loaded`. The new objects have had onCreate and onEnabled, not onStart.
    static std::vector<SceneObject*> load(World& world, const SceneFile& file);
};

} // namespace fl
