/*
 * Copies a subtree of scene objects into plain data and builds objects from such data. Both
 * directions work in passes, because a reference may point at an object or component that comes
 * later: of() numbers everything first and then reads the fields, while build() creates all
 * objects and components first and then sets the fields. References inside the subtree travel as
 * index pairs and those leading out of it as raw pointers, so a copy refers to its own parts but
 * shares outside targets with the original.
 */
#include "platform/core/Blueprint.h"

#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

#include <unordered_map>

namespace fl {

namespace {
// Where an original object or component sits in the blueprint.
struct BlueprintSlot {
    // Index into things, then into that thing's parts; component is -1 when the slot is the object
    // itself.
    int object;
    int component;
};
} // namespace

Blueprint Blueprint::of(const SceneObject& original) {
    Blueprint bp;
    std::unordered_map<const Object*, BlueprintSlot> where;
    std::vector<const SceneObject*> order;
    std::vector<std::pair<const SceneObject*, int>> stack{{&original, -1}};
    // Walks depth first, parent before children. If A has children B and C, and B has child D, the
    // things come out as A, B, D, C with parents -1, 0, 1, 0. The persistent and isTemplate flags
    // are not read, so they keep their default of false.
    while (!stack.empty()) {
        auto [src, parent] = stack.back();
        stack.pop_back();
        const int index = static_cast<int>(bp.things.size());
        Thing t;
        t.name = src->name();
        t.tag = src->tag();
        t.parent = parent;
        t.active = src->activeSelf();
        t.position = src->localPosition();
        t.rotation = src->localRotation();
        t.scale = src->localScale();
        where[src] = {index, -1};
        for (size_t i = 0; i < src->components().size(); ++i) {
            const Component& c = *src->components()[i];
            if (!c.classInfo())
                throw EngineError("cannot instantiate \"" + original.name() + "\": \"" +
                                  src->name() + "\" has a " + c.className() +
                                  ", which is not a registered component; register it with "
                                  "ClassRegistry::add before copying it");
            Part p;
            p.cls = c.classInfo();
            if (auto* b = dynamic_cast<const Behaviour*>(&c)) p.enabled = b->enabled();
            t.parts.push_back(std::move(p));
            where[&c] = {index, static_cast<int>(i)};
        }
        bp.things.push_back(std::move(t));
        order.push_back(src);
        // Children in order: pushed last-first.
        const auto& kids = src->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, index);
    }
    // Null becomes the default target (-1, -1), something within the subtree its indices, and
    // anything else keeps its pointer as outside.
    auto target = [&](Object* o) -> Target {
        if (!o) return {};
        auto it = where.find(o);
        if (it == where.end()) return Target{-1, -1, o};
        return Target{it->second.object, it->second.component, nullptr};
    };
    // Runs only once the first walk has filled the slot map, since a field may refer to an object
    // visited later. order[i] matches things[i], and component j matches parts[j].
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = 0; j < order[i]->components().size(); ++j) {
            Component& c = *order[i]->components()[j];
            Part& p = bp.things[i].parts[j];
            p.fields.reserve(p.cls->fields.size());
            for (const FieldInfo& f : p.cls->fields) {
                Field out;
                // Points into the class's own field list, which therefore has to stay in place for
                // as long as the blueprint is used.
                out.info = &f;
                FieldValue v = f.get(c);
                if (auto* r = std::get_if<Object*>(&v))
                    out.refs.push_back(target(*r));
                else if (auto* l = std::get_if<std::vector<Object*>>(&v))
                    for (Object* o : *l) out.refs.push_back(target(o));
                else if (auto* bl = std::get_if<std::vector<Binding>>(&v))
                    for (const Binding& b : *bl)
                        out.bindings.push_back({target(b.target.tryGet()), b.op, b.arg});
                else
                    out.value = std::move(v);
                p.fields.push_back(std::move(out));
            }
        }
    return bp;
}

std::vector<SceneObject*> Blueprint::build(World& world, SceneObject* parent) const {
    // Comes before anything is created, so a refusal leaves no half-built objects behind.
    checkChange(world, {Change::Instantiate, parent, things.empty() ? "" : things[0].name});
    const size_t n = things.size();
    std::vector<SceneObject*> objs(n, nullptr);
    for (size_t i = 0; i < n; ++i)
        objs[i] = things[i].isTemplate ? &world.createTemplate(things[i].name)
                                       : &world.createObject(things[i].name);
    // A separate pass, because a thing's parent may have a higher index than the thing itself.
    // Roots go under the caller's parent, or stay unparented when that is null.
    for (size_t i = 0; i < n; ++i) {
        SceneObject* p =
            things[i].parent >= 0 ? objs[static_cast<size_t>(things[i].parent)] : parent;
        if (p) objs[i]->setParent(p, false);
    }
    for (size_t i = 0; i < n; ++i) {
        const Thing& t = things[i];
        SceneObject& o = *objs[i];
        o.setLocalPosition(t.position);
        o.setLocalRotation(t.rotation);
        o.setLocalScale(t.scale);
        o.setTag(t.tag);
        if (t.persistent) o.setPersistent(true);
    }
    for (size_t i = 0; i < n; ++i)
        if (!things[i].active) objs[i]->setActive(false);

    // comps[i][j] is the component made from things[i].parts[j]; resolve() below relies on this
    // match. Every component is attached before the first field is set.
    std::vector<std::vector<Component*>> comps(n);
    for (size_t i = 0; i < n; ++i) {
        comps[i].reserve(things[i].parts.size());
        for (const Part& p : things[i].parts) comps[i].push_back(&objs[i]->attach(p.cls->create()));
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < comps[i].size(); ++j)
            if (!things[i].parts[j].enabled)
                if (auto* b = dynamic_cast<Behaviour*>(comps[i][j])) b->setEnabled(false);

    // Reverses the lookup of of(): an outside pointer wins, object -1 gives null, and component -1
    // gives the object. For example, (2, -1) is objs[2] and (2, 0) is the first component of that
    // object.
    auto resolve = [&](const Target& t) -> Object* {
        if (t.outside) return t.outside;
        if (t.object < 0 || !objs[static_cast<size_t>(t.object)]) return nullptr;
        const auto o = static_cast<size_t>(t.object);
        if (t.component < 0) return objs[o];
        return comps[o][static_cast<size_t>(t.component)];
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < comps[i].size(); ++j) {
            Component& target = *comps[i][j];
            for (const Field& f : things[i].parts[j].fields) {
                FieldValue v;
                switch (f.info->kind) {
                case FieldKind::ObjectRef:
                case FieldKind::ComponentRef:
                    // A reference field without any entry is set to null explicitly, not left at
                    // the component's default.
                    v = f.refs.empty() ? static_cast<Object*>(nullptr) : resolve(f.refs.front());
                    break;
                case FieldKind::ObjectRefList:
                case FieldKind::ComponentRefList: {
                    std::vector<Object*> list;
                    list.reserve(f.refs.size());
                    for (const auto& r : f.refs) list.push_back(resolve(r));
                    v = std::move(list);
                    break;
                }
                case FieldKind::Bindings: {
                    std::vector<Binding> list;
                    list.reserve(f.bindings.size());
                    // The cast is unchecked, so a binding's target has to name a component or be
                    // null, never a scene object.
                    for (const auto& b : f.bindings)
                        list.push_back({Ref<Component>(static_cast<Component*>(resolve(b.target))),
                                        b.op, b.arg});
                    v = std::move(list);
                    break;
                }
                default:
                    // Copied, not moved: build() is const and the same blueprint can be built
                    // again.
                    v = f.value;
                    break;
                }
                world.guard(&target, f.info->name, [&] { f.info->set(target, v); });
            }
        }
    return objs;
}

} // namespace fl
