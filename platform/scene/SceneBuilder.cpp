#include "platform/scene/SceneBuilder.h"

#include "platform/core/Behaviour.h"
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
    for (size_t i = 0; i < descs.size(); ++i) {
        size_t root = i; // parents are acyclic: the file was checked
        while (descs[root].parent >= 0) root = static_cast<size_t>(descs[root].parent);
        keep[i] = descs[root].persistent;
    }
    return buildSome(world, file, keep);
}

std::vector<SceneObject*> SceneBuilder::buildSome(World& world, const SceneFile& file,
                                                  const std::vector<bool>& keep) {
    const auto& descs = file.objects();
    const size_t n = descs.size();
    std::vector<SceneObject*> objs(n, nullptr);
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            objs[i] = descs[i].isTemplate ? &world.createTemplate(descs[i].name)
                                          : &world.createObject(descs[i].name);
    // A kept object's parent is kept too: whole subtrees are kept or left out.
    for (size_t i = 0; i < n; ++i)
        if (objs[i] && descs[i].parent >= 0)
            objs[i]->setParent(objs[static_cast<size_t>(descs[i].parent)], false);
    for (size_t i = 0; i < n; ++i) {
        if (!objs[i]) continue;
        const auto& d = descs[i];
        SceneObject& o = *objs[i];
        o.setLocalPosition(d.position);
        o.setLocalRotation(quatFromEuler(d.rotation));
        o.setLocalScale(d.scale);
        o.setTag(d.tag);
        if (d.persistent) o.setPersistent(true);
    }
    for (size_t i = 0; i < n; ++i)
        if (objs[i] && !descs[i].active) objs[i]->setActive(false);

    std::vector<std::vector<Component*>> comps(n);
    for (size_t i = 0; i < n; ++i) {
        if (!objs[i]) continue;
        comps[i].reserve(descs[i].components.size());
        for (const auto& c : descs[i].components)
            comps[i].push_back(&objs[i]->attach(c.cls->create()));
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < comps[i].size(); ++j)
            if (!descs[i].components[j].enabled)
                if (auto* b = dynamic_cast<Behaviour*>(comps[i][j])) b->setEnabled(false);

    auto resolve = [&](const SceneFile::Target& t) -> Object* {
        if (t.object < 0 || !objs[static_cast<size_t>(t.object)]) return nullptr;
        const auto o = static_cast<size_t>(t.object);
        if (t.component < 0) return objs[o];
        return comps[o][static_cast<size_t>(t.component)];
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < comps[i].size(); ++j) {
            Component& target = *comps[i][j];
            for (const auto& f : descs[i].components[j].fields) {
                FieldValue v;
                switch (f.info->kind) {
                case FieldKind::ObjectRef:
                case FieldKind::ComponentRef:
                    v = resolve(f.refs.at(0));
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
                    for (const auto& b : f.bindings)
                        list.push_back({Ref<Component>(static_cast<Component*>(resolve(b.target))),
                                        b.op, b.arg});
                    v = std::move(list);
                    break;
                }
                default:
                    v = f.value;
                    break;
                }
                world.guard(&target, f.info->name, [&] { f.info->set(target, v); });
            }
        }
    return objs;
}

std::vector<SceneObject*> SceneBuilder::load(World& world, const SceneFile& file) {
    std::vector<SceneObject*> objs;
    world.replaceScene(file.sceneName(), [&] { objs = build(world, file); });
    Log::info("scene \"" + file.sceneName() + "\" loaded");
    return objs;
}

} // namespace fl
