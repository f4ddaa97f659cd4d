/*
 * Keeps the vehicle found by tag and searches again only while that reference is empty.
 */
#include "game/presentation/ArrowFollowTarget.h"

namespace fl {

void ArrowFollowTarget::describe(Schema<ArrowFollowTarget>& s) {
    s.field("Target", &ArrowFollowTarget::Target).field("lift", &ArrowFollowTarget::lift);
}

void ArrowFollowTarget::onCreate() {
    Instance = this;
}

void ArrowFollowTarget::onStart() {
    PositionToFollow = world().findWithTag("Player");
}

void ArrowFollowTarget::onFrame() {
    object().lookAt(Target->position());
    if (!PositionToFollow) PositionToFollow = world().findWithTag("Player");
    // A vehicle at height 2 with a lift of 1.5 puts the arrow at 3.5.
    if (SceneObject* player = PositionToFollow.tryGet())
        object().setPosition(player->position() + glm::vec3(0, lift, 0));
}

} // namespace fl
