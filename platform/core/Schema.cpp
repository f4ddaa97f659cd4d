/*
 * Holds the lookups behind the class descriptions and the firing of bound operations.
 * ClassRegistry owns one ClassInfo per name and indexes it by C++ type as well; a ClassInfo points
 * to its base, which op and isA follow. Binding::fire goes from a live target to World::callOp by
 * operation name.
 */
#include "platform/core/Schema.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace fl {

const char* fieldKindName(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return "a boolean";
    case FieldKind::Int:
        return "an integer";
    case FieldKind::Float:
        return "a number";
    case FieldKind::String:
        return "a string";
    case FieldKind::Vec2:
        return "a list of 2 numbers";
    case FieldKind::Vec3:
        return "a list of 3 numbers";
    case FieldKind::Color:
        return "a colour (list of 3 or 4 numbers)";
    case FieldKind::IntList:
        return "a list of integers";
    case FieldKind::FloatList:
        return "a list of numbers";
    case FieldKind::StringList:
        return "a list of strings";
    case FieldKind::Vec3List:
        return "a list of 3-number lists";
    case FieldKind::ObjectRef:
        return "an object id (string) or null";
    case FieldKind::ComponentRef:
        return "an object id (string) or null";
    case FieldKind::ObjectRefList:
        return "a list of object ids";
    case FieldKind::ComponentRefList:
        return "a list of object ids";
    case FieldKind::Bindings:
        return "a list of bindings {target, class, op, arg}";
    }
    // Reached only by a value outside the enum; leaving out a default lets compilers warn about a
    // kind with no case.
    return "?";
}

bool Binding::fire(const OpArg& value) const {
    Component* c = target.tryGet();
    if (!c) {
        Log::error("control bound to " + op + ": its target no longer exists");
        return false;
    }
    // A fixed argument wins: with arg 2, a slider reporting 0.7 still sends 2.
    const OpArg& a = std::holds_alternative<std::monostate>(arg) ? value : arg;
    if (!c->world().callOp(*c, op, a)) {
        Log::error(c->className() + " has no operation \"" + op + "\"");
        return false;
    }
    return true;
}

// Searches this class's own list, without following base as op does. The pointer is into a vector,
// so adding a field can invalidate it.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The class's own entry is found first, so it hides a base operation of the same name.
const OpInfo* ClassInfo::op(std::string_view n) const {
    auto it = ops.find(n);
    if (it != ops.end()) return &it->second;
    return base ? base->op(n) : nullptr;
}

// Compares addresses, which works because the registry keeps a single ClassInfo per name; a class
// counts as itself.
bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

ClassInfo& ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
    auto it = byName_.find(info->name);
    if (it != byName_.end()) return *it->second; // registering twice keeps the first
    ClassInfo& ref = *info;
    // A type registered under a second name is found by type as the latest one, while both names
    // stay valid.
    byType_[ref.type] = &ref;
    // ref stays valid after the move, since only the owning pointer changes hands.
    byName_.emplace(ref.name, std::move(info));
    return ref;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : byName_) out.push_back(c.get());
    return out;
}

} // namespace fl
