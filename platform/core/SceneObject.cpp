#include "platform/core/SceneObject.h"

#include "platform/core/Behaviour.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace fl {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    MainThread::check("activating an object");
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!adopted_ || destroying_) return;
    std::vector<SceneObject*> on, off;
    updateActiveInHierarchy(on, off);
    if (!on.empty() || !off.empty()) ++world_->structureVersion_;
    if (!off.empty()) world_->deactivated(off);
    if (!on.empty()) world_->activated(on);
}

// Reads the parent's effective flag, so a parent is updated before its children and precedes them
// in the lists. An object with its own flag on still counts as off under an inactive parent.
void SceneObject::updateActiveInHierarchy(std::vector<SceneObject*>& turnedOn,
                                          std::vector<SceneObject*>& turnedOff) {
    bool now = activeSelf_ && !template_ && (!parent_ || parent_->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        (now ? turnedOn : turnedOff).push_back(this);
    }
    for (auto* c : children_) c->updateActiveInHierarchy(turnedOn, turnedOff);
}

SceneObject& SceneObject::child(int index) const {
    if (index < 0 || index >= childCount())
        throw EngineError("object \"" + name_ + "\" has no child " + std::to_string(index) +
                          " (it has " + std::to_string(childCount()) + ")");
    return *children_[static_cast<size_t>(index)];
}

// Looks at direct children only; the first of several with the same name wins.
SceneObject* SceneObject::findChild(const std::string& name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// An object counts as its own descendant, which makes setParent() refuse to put it under itself.
bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    checkChange(*world_, {Change::SetParent, parent, {}, {}, this});
    if (parent && parent->isDescendantOf(*this))
        throw EngineError("cannot parent \"" + name_ + "\" under its own child \"" + parent->name_ +
                          "\"");
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    poseChanged();
    scaleChanged();
    if (keepWorldPose) {
        setPose(wp, wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1);
        localScale_ = ws / ps;
        scaleChanged();
    }
    // Moved under a template, the whole subtree becomes part of it.
    if (parent_ && parent_->template_ && !template_) {
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->template_ = true;
            stack.insert(stack.end(), o->children_.begin(), o->children_.end());
        }
    }
    ++world_->structureVersion_;
    if (!adopted_ || destroying_) return;
    std::vector<SceneObject*> on, off;
    updateActiveInHierarchy(on, off);
    if (!off.empty()) world_->deactivated(off);
    if (!on.empty()) world_->activated(on);
}

// The same products, in the same order, as walking up the parents each time: a kept pose is the
// bit-exact pose.
void SceneObject::computeWorld() const {
    const glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) *
                        glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1), localScale_);
    if (parent_) {
        if (!parent_->worldClean_) parent_->computeWorld();
        worldMatrix_ = parent_->worldMatrix_ * m;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldMatrix_ = m;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldClean_ = rotationClean_ = true;
}

void SceneObject::computeRotation() const {
    if (parent_) {
        if (!parent_->rotationClean_) parent_->computeRotation();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        worldRotation_ = localRotation_;
    }
    rotationClean_ = true;
}

glm::mat4 SceneObject::localToWorld() const {
    if (!worldClean_) computeWorld();
    return worldMatrix_;
}

glm::vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    if (!parent_->worldClean_) parent_->computeWorld();
    return glm::vec3(parent_->worldMatrix_ * glm::vec4(localPosition_, 1));
}

glm::quat SceneObject::rotation() const {
    if (!parent_) return localRotation_;
    if (!rotationClean_) computeRotation();
    return worldRotation_;
}

glm::vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    if (!worldClean_) computeWorld();
    return worldScale_;
}

void SceneObject::setPosition(glm::vec3 p) {
    if (!parent_)
        localPosition_ = p;
    else
        localPosition_ = glm::vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1));
    poseChanged();
}

void SceneObject::setRotation(glm::quat r) {
    r = glm::normalize(r);
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : r;
    poseChanged();
}

void SceneObject::setPose(glm::vec3 p, glm::quat r) {
    setPosition(p);
    setRotation(r);
}

glm::vec3 SceneObject::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void SceneObject::setEulerAngles(glm::vec3 d) {
    setRotation(quatFromEuler(d));
}
glm::vec3 SceneObject::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}
void SceneObject::setLocalEulerAngles(glm::vec3 d) {
    localRotation_ = quatFromEuler(d);
    poseChanged();
}

glm::vec3 SceneObject::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 SceneObject::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 SceneObject::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

// Point and axis are in world space. A quarter turn about y around the origin takes (0, 0, 1) to
// (1, 0, 0). A near-zero axis is ignored, as it cannot be normalized.
void SceneObject::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPose(point + q * (position() - point), q * rotation());
}

void SceneObject::rotate(glm::vec3 axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    localRotation_ = glm::normalize(localRotation_ *
                                    glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
    poseChanged();
}

void SceneObject::lookAt(glm::vec3 target, glm::vec3 upHint) {
    glm::vec3 f = target - position();
    if (glm::length(f) < 1e-6f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(upHint, f);
    // When upHint is parallel to the view direction the cross product vanishes. Looking straight
    // up with a y hint, world z gives right (-1, 0, 0) and up (0, 0, 1).
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    // The columns are the images of local x, y and z, so forward() then returns f.
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
    MainThread::check("adding a component");
    Component& ref = *c;
    if (!c->classInfo_) c->classInfo_ = ClassRegistry::instance().find(typeid(ref));
    checkChange(*world_, {Change::Attach, this, {}, c->className()});
    c->object_ = this;
    c->behaviour_ = dynamic_cast<Behaviour*>(&ref);
    components_.push_back(std::move(c));
    ref.onAttached();
    if (adopted_) world_->componentAttached(*this, ref);
    return ref;
}

namespace {
// Brings an angle into 0 up to but not including 360: fmod keeps the sign, so -90 becomes 270,
// while 725 becomes 5.
float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0; // -0.00001 reads as 0, not 359.99999
    return d;
}
} // namespace

// Takes degrees and turns about z first, then x, then y. eulerFromQuat() undoes exactly this
// order, so the two must change together.
glm::quat quatFromEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    return glm::normalize(glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                          glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                          glm::angleAxis(r.z, glm::vec3(0, 0, 1)));
}

// Returns one of several equal descriptions: (100, 0, 0) comes back as about (80, 180, 180), the
// same rotation.
glm::vec3 eulerFromQuat(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q)); // m[col][row]
    // Rounding can push the value just past 1, where asin would give NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // looking straight up or down: put all the turn into yaw
        // Within about a quarter degree of vertical, yaw and roll turn about the same axis and
        // can't be told apart: (90, 30, 10) comes back as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

} // namespace fl
