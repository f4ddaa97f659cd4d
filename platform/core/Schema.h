/*
 * Turns C++ component classes into run-time tables, so that fields can be read and set, and
 * operations called, by name. ClassRegistry::add builds a ClassInfo, works out which hooks the
 * class leaves alone, stores the entry, and then lets the class's own describe fill it through a
 * Schema. The Schema wraps member pointers in std::function objects that take a plain Component
 * and cast it back to the registered class. Values cross that boundary as FieldValue or OpArg, and
 * references as Object pointers. A base class has to be registered before a class that names it as
 * Base.
 */
#pragma once
#include "platform/core/Component.h"
#include "platform/core/List.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace fl {

class SceneObject;
class Behaviour;

// The hooks called every frame or step. A class that leaves one to Behaviour's own (empty)
// version is left out of that pass.
enum HookBit : uint8_t {
    // Separate bits, so that hooksLeftOut can hold a combination of them in one byte.
    kHookFixedStep = 1,
    kHookFrame = 2,
    kHookLateFrame = 4,
    kHookOverlay = 8,
    kHookZoneEntered = 16, // no pass: the physics layer skips trigger pairs nobody hears
};

// What a scene-set field holds. References hold the object (or component) they point at.
enum class FieldKind {
    // Several kinds can share one FieldValue alternative: ObjectRef and ComponentRef both travel
    // as Object*, and the two reference lists as std::vector<Object*>. A new kind needs a
    // FieldTraits specialisation and a FieldValue alternative able to carry it.
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    IntList,
    FloatList,
    StringList,
    Vec3List,
    ObjectRef,
    ComponentRef,
    ObjectRefList,
    ComponentRefList,
    Bindings // controls' bound operations
};
const char* fieldKindName(FieldKind k);

// An operation's argument: none, an int, a float or a string.
using OpArg = std::variant<std::monostate, int, float, std::string>;

// A control's bound operation: `target.op(arg)`. Without a fixed argument the control passes its
// own value (a slider's new value).
struct Binding {
    Ref<Component> target;
    std::string op;
    OpArg arg;
    // Calls it through World::callOp (inside the guard); false when the target is gone or has no
    // such operation, which is logged.
    bool fire(const OpArg& value = {}) const;
};
using BindingList = List<Binding>;

using FieldValue =
    std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, std::vector<int>,
                 std::vector<float>, std::vector<std::string>, std::vector<glm::vec3>, Object*,
                 std::vector<Object*>, std::vector<Binding>>;

// The functions cast the component to the registered class without a check, so pass only a
// component of that class or of one derived from it. `accepts` and `holds` stay empty for fields
// that are not references; test them before calling.
struct FieldInfo {
    std::string name;
    FieldKind kind;
    // For references: the class a target must be (empty: any scene object).
    std::type_index refType = typeid(void);
    std::function<bool(Object*)> accepts; // target check for references
    std::function<FieldValue(Component&)> get;
    // The value must hold the alternative that belongs to the field's type, or std::get throws
    // std::bad_variant_access. Nothing is converted: an int given to a float field throws.
    std::function<void(Component&, const FieldValue&)> set;
    // References: whether `handle` is this field (or an entry of it) of the component.
    std::function<bool(const Component&, const void*)> holds;
};

// Says which OpArg alternative `call` reads. Sequence means that `sequence` is filled and `call`
// is empty.
enum class OpKind { None, Int, Float, String, Sequence };

struct OpInfo {
    std::string name;
    OpKind kind;
    // Calling whichever of these two is empty throws std::bad_function_call, so check `kind`
    // first.
    std::function<void(Component&, const OpArg&)> call; // all but sequences
    std::function<Sequence(Component&)> sequence;       // sequences
};

// A registered component class: name, factory, fields and operations.
struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    // Map nodes do not move when others are added, which matters because the scheduler's delayed
    // calls keep a pointer to their OpInfo. The transparent std::less<> allows lookup by
    // string_view without building a string.
    std::map<std::string, OpInfo, std::less<>> ops;
    // Stays null unless the class was added with the two-parameter `add`.
    const ClassInfo* base = nullptr;
    uint8_t hooksLeftOut = 0; // HookBits the class does not override

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    bool isA(const ClassInfo& other) const;
};

template <class T> class Schema;

// Every component class the scene files may name. Each module registers its classes once at
// start-up (explicit calls, so nothing depends on static-initialisation order).
class ClassRegistry {
  public:
    static ClassRegistry& instance();

    template <class T> ClassInfo& add(std::string name);
    template <class T, class Base> ClassInfo& add(std::string name);

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    std::vector<const ClassInfo*> all() const;

  private:
    ClassInfo& insert(std::unique_ptr<ClassInfo> info);
    // Owns the entries. Each is a separate allocation, so the references `add` returns and the
    // `base` pointers stay valid as more classes are registered.
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
    std::map<std::type_index, ClassInfo*> byType_;
};

namespace detail {
// Left undefined on purpose of use: a member whose type has no specialisation below fails to
// compile when passed to Schema::field.
template <class M> struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
};
template <> struct FieldTraits<glm::vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<glm::vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<glm::vec4> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<List<int>> { static constexpr FieldKind kind = FieldKind::IntList; };
template <> struct FieldTraits<List<float>> {
    static constexpr FieldKind kind = FieldKind::FloatList;
};
template <> struct FieldTraits<List<std::string>> {
    static constexpr FieldKind kind = FieldKind::StringList;
};
template <> struct FieldTraits<List<glm::vec3>> {
    static constexpr FieldKind kind = FieldKind::Vec3List;
};
template <> struct FieldTraits<List<Binding>> {
    static constexpr FieldKind kind = FieldKind::Bindings;
};
// Only SceneObject itself counts as an object reference; Ref<Behaviour>, for example, becomes
// ComponentRef.
template <class X> struct FieldTraits<Ref<X>> {
    static constexpr FieldKind kind =
        std::is_same_v<X, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    using Target = X;
};
template <class X> struct FieldTraits<List<Ref<X>>> {
    static constexpr FieldKind kind =
        std::is_same_v<X, SceneObject> ? FieldKind::ObjectRefList : FieldKind::ComponentRefList;
    using Target = X;
};
template <class X> struct IsRef : std::false_type {};
template <class X> struct IsRef<Ref<X>> : std::true_type {};
template <class X> struct IsRefList : std::false_type {};
template <class X> struct IsRefList<List<Ref<X>>> : std::true_type {};
} // namespace detail

// The declaration of one class: `s.field("levels", &GamePlayManager::levels)`,
// `s.op("TraficSIn", &GamePlayManager::TraficSIn)`, `s.sequence("waitfor", ...)`.
template <class T> class Schema {
  public:
    // Holds a reference to the registry's entry. The functions stored there capture member
    // pointers by value and never the Schema, which is gone once `add` returns.
    explicit Schema(ClassInfo& info) : info_(info) {}

    // C may be a base of T, so inherited members can be listed too. The cast still goes to T, the
    // class being registered.
    template <class M, class C>
    requires std::is_base_of_v<C, T> Schema& field(std::string name, M C::*member) {
        using Tr = detail::FieldTraits<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Tr::kind;
        if constexpr (detail::IsRef<M>::value || detail::IsRefList<M>::value) {
            using X = typename Tr::Target;
            f.refType = typeid(X);
            // Null is accepted, as it stands for an unset reference. The dynamic_cast needs X to
            // be a complete type where describe is compiled.
            f.accepts = [](Object* o) { return o == nullptr || dynamic_cast<X*>(o) != nullptr; };
            f.holds = [member](const Component& c, const void* handle) {
                const M& m = static_cast<const T&>(c).*member;
                // A list matches by address range: with three entries, a handle at the first,
                // second or third lies between front and back. An empty list is ruled out first
                // because it has no front. std::less_equal gives a total order even for pointers
                // into unrelated storage, where a plain <= does not.
                if constexpr (detail::IsRef<M>::value)
                    return handle == &m;
                else
                    return !m.empty() && std::less_equal<const void*>{}(&m.front(), handle) &&
                           std::less_equal<const void*>{}(handle, &m.back());
            };
            if constexpr (detail::IsRef<M>::value) {
                f.get = [member](Component& c) -> FieldValue {
                    return static_cast<Object*>((static_cast<T&>(c).*member).tryGet());
                };
                f.set = [member](Component& c, const FieldValue& v) {
                    // An object of the wrong class becomes null in the cast instead of raising an
                    // error; `accepts` is how a caller can tell beforehand.
                    static_cast<T&>(c).*member = Ref<X>(dynamic_cast<X*>(std::get<Object*>(v)));
                };
            } else {
                f.get = [member](Component& c) -> FieldValue {
                    std::vector<Object*> out;
                    // Entries whose target cannot be had are kept as null, so positions in the
                    // result match those in the list.
                    for (auto& r : static_cast<T&>(c).*member) out.push_back(r.tryGet());
                    return out;
                };
                f.set = [member](Component& c, const FieldValue& v) {
                    auto& list = static_cast<T&>(c).*member;
                    list.clear();
                    // Replaces the whole list. A wrong-class object still takes up a place: {a,
                    // wrong, b} gives three entries, the middle one made from null.
                    for (Object* o : std::get<std::vector<Object*>>(v))
                        list.push_back(Ref<X>(dynamic_cast<X*>(o)));
                };
            }
        } else {
            f.get = [member](Component& c) -> FieldValue {
                // FieldValue has no List alternative, so a list is copied out as its std::vector
                // base, List<int> as std::vector<int>. Other types are copied as they are.
                const M& m = static_cast<T&>(c).*member;
                if constexpr (std::is_base_of_v<std::vector<typename Elem<M>::type>, M> &&
                              !std::is_same_v<M, std::string>)
                    return static_cast<const std::vector<typename Elem<M>::type>&>(m);
                else
                    return m;
            };
            f.set = [member](Component& c, const FieldValue& v) {
                M& m = static_cast<T&>(c).*member;
                // The reverse of `get`: the list is rebuilt from the plain vector, so its old
                // contents are replaced, not added to.
                if constexpr (std::is_base_of_v<std::vector<typename Elem<M>::type>, M> &&
                              !std::is_same_v<M, std::string>)
                    m = M(std::get<std::vector<typename Elem<M>::type>>(v));
                else
                    m = std::get<M>(v);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The overloads pick the OpKind from the method's parameter. A const method or one returning a
    // value matches none of them.
    template <class C>
    requires std::is_base_of_v<C, T> Schema& op(std::string name, void (C::*fn)()) {
        return addOp(std::move(name), OpKind::None,
                     [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Schema& op(std::string name, void (C::*fn)(int)) {
        // The argument must already be an int: OpArg{3.0f} or an empty OpArg throws
        // std::bad_variant_access here. The float and string forms are as strict.
        return addOp(std::move(name), OpKind::Int, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<int>(a));
        });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Schema& op(std::string name, void (C::*fn)(float)) {
        return addOp(std::move(name), OpKind::Float, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<float>(a));
        });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Schema& op(std::string name, void (C::*fn)(std::string)) {
        return addOp(std::move(name), OpKind::String, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    template <class C>
    requires std::is_base_of_v<C, T> Schema& sequence(std::string name, Sequence (C::*fn)()) {
        OpInfo o;
        o.name = name;
        o.kind = OpKind::Sequence;
        // This only creates the coroutine. Its initial suspend keeps the body from running until
        // Sequence::begin, and the component, as the routine's implicit object, is among those the
        // sequence watches.
        o.sequence = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        // Operations and sequences share one map, so a later one of the same name replaces the
        // earlier.
        info_.ops[std::move(name)] = std::move(o);
        return *this;
    }

  private:
    // Gives void for anything that is not a List, which makes the vector-base tests above false
    // for plain values.
    template <class M> struct Elem { using type = void; };
    template <class E> struct Elem<List<E>> { using type = E; };

    Schema& addOp(std::string name, OpKind kind,
                  std::function<void(Component&, const OpArg&)> call) {
        OpInfo o;
        // Copied, not moved, because the name is still needed as the map key below.
        o.name = name;
        o.kind = kind;
        o.call = std::move(call);
        info_.ops[std::move(name)] = std::move(o);
        return *this;
    }
    ClassInfo& info_;
};

template <class T> ClassInfo& ClassRegistry::add(std::string name) {
    // A repeated name returns the existing entry as it is, so describe does not run again and
    // fields are not listed twice.
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    // T needs a default constructor. The caller owns the new component.
    info->create = [] { return std::make_unique<T>(); };
    // Known from the declarations: &T::onFrame names Behaviour's member unless T or a class
    // between overrides it.
    using BaseHook = void (Behaviour::*)();
    // For example, a behaviour that overrides only onFrame ends with 1 + 4 + 8 + 16 = 29. A class
    // with no such members skips these four tests, leaving their bits clear, and gets just
    // kHookZoneEntered, 16. The test sees declarations, so an override with an empty body still
    // counts as one.
    if constexpr (requires { &T::onFixedStep; })
        if (std::is_same_v<decltype(&T::onFixedStep), BaseHook>)
            info->hooksLeftOut |= kHookFixedStep;
    if constexpr (requires { &T::onFrame; })
        if (std::is_same_v<decltype(&T::onFrame), BaseHook>) info->hooksLeftOut |= kHookFrame;
    if constexpr (requires { &T::onLateFrame; })
        if (std::is_same_v<decltype(&T::onLateFrame), BaseHook>)
            info->hooksLeftOut |= kHookLateFrame;
    if constexpr (requires { &T::onOverlay; })
        if (std::is_same_v<decltype(&T::onOverlay), BaseHook>) info->hooksLeftOut |= kHookOverlay;
    if constexpr (requires { &T::onZoneEntered; }) {
        if (std::is_same_v<decltype(&T::onZoneEntered), void (Behaviour::*)(SceneObject&)>)
            info->hooksLeftOut |= kHookZoneEntered;
    } else {
        info->hooksLeftOut |= kHookZoneEntered; // not a behaviour at all
    }
    // Stored before describe runs, so that the Schema writes to the entry the registry keeps.
    ClassInfo& ref = insert(std::move(info));
    Schema<T> s(ref);
    // describe is optional: without one that can be called with this Schema, the class is
    // registered with no fields or operations of its own.
    if constexpr (requires { T::describe(s); }) T::describe(s);
    return ref;
}

// A class that also has the fields and operations of a registered base class.
template <class T, class Base> ClassInfo& ClassRegistry::add(std::string name) {
    // Looked up by type at this moment, so a Base registered later is not linked.
    const ClassInfo* base = find(typeid(Base));
    ClassInfo& ref = add<T>(std::move(name));
    // Only the link is stored; the base's fields and operations are not copied into this entry. It
    // is set after describe has run, so describe cannot rely on it.
    ref.base = base;
    return ref;
}

} // namespace fl
