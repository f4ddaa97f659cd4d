#pragma once
#include "platform/core/Component.h"
#include "platform/core/EngineError.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace fl {

class Behaviour;

// An object of a scene: name, tag, active flag, transform, children and components.
class SceneObject : public Object {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    // Active flags: self, and in hierarchy (itself and every parent active).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool isTemplate() const { return template_; }
    bool persistent() const { return persistent_; }
    void setPersistent(bool p) { persistent_ = p; }
    bool destroying() const { return destroying_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject& child(int index) const; // throws when out of range
    const std::vector<SceneObject*>& children() const { return children_; }
    // keepWorldPose: the object stays where it is in the world; otherwise its local pose is kept.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    SceneObject* findChild(const std::string& name) const; // direct children, by name
    bool isDescendantOf(const SceneObject& ancestor) const;

    // Transform, local.
    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        poseChanged();
    }
    void setLocalRotation(glm::quat r) {
        localRotation_ = glm::normalize(r);
        poseChanged();
    }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        scaleChanged();
    }
    glm::vec3 localEulerAngles() const; // degrees, each in [0, 360)
    void setLocalEulerAngles(glm::vec3 degrees);

    // Transform, world.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(glm::vec3 p);
    void setRotation(glm::quat r);
    glm::vec3 eulerAngles() const; // degrees, each in [0, 360)
    void setEulerAngles(glm::vec3 degrees);
    void setPose(glm::vec3 position, glm::quat rotation);
    glm::mat4 localToWorld() const;
    // Stamps of the last change to this object's own local position or rotation, and to its
    // scale (re-parenting changes both): every change takes a stamp above all earlier ones, so
    // the largest stamp up a chain of parents tells whether anything on it changed since.
    uint64_t poseStamp() const { return poseStamp_; }
    uint64_t scaleStamp() const { return scaleStamp_; }
    glm::vec3 forward() const; // +Z
    glm::vec3 right() const;   // +X
    glm::vec3 up() const;      // +Y
    void translate(glm::vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    void rotate(glm::vec3 axis, float degrees); // about a local axis
    void lookAt(glm::vec3 target, glm::vec3 up = {0, 1, 0});

    // Components.
    template <class T, class... A> T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* find() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> T& get() const {
        if (T* t = find<T>()) return *t;
        throw EngineError("object \"" + name_ + "\" has no " + typeName(typeid(T)) + " component");
    }
    // On this object or the nearest parent that has one.
    template <class T> T* findInParents() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->find<T>()) return t;
        return nullptr;
    }
    template <class T> T* findInChildren(bool includeInactive = false) const {
        if (T* t = find<T>()) return t;
        for (auto* c : children_)
            if (includeInactive || c->activeSelf_)
                if (T* t = c->findInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

  private:
    friend class World;
    void updateActiveInHierarchy(std::vector<SceneObject*>& turnedOn,
                                 std::vector<SceneObject*>& turnedOff);
    // The world pose is kept from the last time it was asked for, until this object or a parent
    // moves. A clean object has clean parents, so a dirty one has dirty children all the way down.
    // The rotation is kept apart, so that reading it (a collider, a heading) costs no matrices.
    void moved() {
        if (!worldClean_ && !rotationClean_) return;
        worldClean_ = rotationClean_ = false;
        for (SceneObject* c : children_) c->moved();
    }
    void computeWorld() const;
    void computeRotation() const;
    void poseChanged() {
        poseStamp_ = ++stamps_;
        moved();
    }
    void scaleChanged() {
        scaleStamp_ = ++stamps_;
        moved();
    }
    static inline uint64_t stamps_ = 0; // main thread only

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set when the world adopts the object
    bool template_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
    bool adopted_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};
    uint64_t poseStamp_ = 0, scaleStamp_ = 0;
    mutable bool worldClean_ = false;
    mutable bool rotationClean_ = false;
    mutable glm::mat4 worldMatrix_{1};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable glm::vec3 worldScale_{1};
    std::vector<std::unique_ptr<Component>> components_;
};

// Euler angles in degrees (yaw about Y applied last, then pitch about X, then roll about Z),
// each read back in [0, 360).
glm::quat quatFromEuler(glm::vec3 degrees);
glm::vec3 eulerFromQuat(glm::quat q);

} // namespace fl
