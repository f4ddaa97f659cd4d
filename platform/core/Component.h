#pragma once
#include "platform/core/Object.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace fl {

class Behaviour;
class SceneObject;
class World;
struct ClassInfo;

// Anything attached to a scene object: behaviours, UI elements, colliders, audio sources.
class Component : public Object {
  public:
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    World& world() const;
    // The registered class name ("LoadingManager", "Image"); the C++ name when unregistered.
    const std::string& className() const;
    const ClassInfo* classInfo() const { return classInfo_; }

    // Called when the component is attached, before any hook; fields may not be set yet.
    virtual void onAttached() {}

  private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    Behaviour* behaviour_ = nullptr; // this, when it is one (found once, at attach)
};

// A type's registered class name ("Image"), else its C++ name without namespaces, for messages.
std::string typeName(const std::type_info& type);

// dynamic_cast<T*>(c), cheaper for a final class: nothing derives from it, so only a component of
// that very type is one, and comparing the type beats walking the class tree (lookups by type
// run every frame: the vehicle's controller, a control's button, the traffic's paths).
template <class T> T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T>)
        return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

} // namespace fl
