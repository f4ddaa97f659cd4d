#pragma once
#include "platform/core/Schema.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace fl {

class SceneObject;
class World;

// What to build: objects with their flags, components and field values, references named by
// index. The one description of objects and the one construction path: the scene reader makes
// one from a scene file and World::instantiate from a template, so both keep the same flags in
// the same order.
class Blueprint {
  public:
    // Object `object` (-1: null) and, for a component, its component `component` (-1: the
    // object itself); or, outside the blueprint, `outside` as it is.
    struct Target {
        int object = -1;
        int component = -1;
        Object* outside = nullptr;
    };
    struct BoundOp {
        Target target;
        std::string op;
        OpArg arg;
    };
    struct Field {
        const FieldInfo* info = nullptr;
        FieldValue value;              // plain kinds
        std::vector<Target> refs;      // reference kinds (one entry for a single reference)
        std::vector<BoundOp> bindings; // Bindings
    };
    struct Part {
        const ClassInfo* cls = nullptr;
        bool enabled = true;
        std::vector<Field> fields;
    };
    struct Thing {
        std::string name;
        std::string tag = "Untagged";
        int parent = -1; // -1: under build()'s parent
        bool active = true;
        bool persistent = false;
        bool isTemplate = false; // made a template (a scene file's template and its subtree)
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        std::vector<Part> parts;
    };
    // In any order (a scene file's may name a parent after its children); children keep the
    // order of their things.
    std::vector<Thing> things;

    // A template's subtree, fields read from its components; references into the subtree point
    // at the copies. A component that is not a registered class is an engine error.
    static Blueprint of(const SceneObject& original);

    // Creates the objects in order, then parents, transforms, tags, active flags, components,
    // enabled flags and last the field values, so every reference finds its target. Call it
    // inside a batch (or World::replaceScene): the objects wake together when it ends. A dying
    // `parent` is an engine error. Returns the objects by index.
    std::vector<SceneObject*> build(World& world, SceneObject* parent = nullptr) const;
};

} // namespace fl
