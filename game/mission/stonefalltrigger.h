#pragma once
#include "platform/core/World.h"

#include <random>

namespace fl {

// A zone before a stone fall: the player's vehicle driving in drops one stone, once. The last
// template of the list is never picked when there are two or more.
class stonefalltrigger : public Behaviour {
  public:
    List<Ref<SceneObject>> stonePrefab;
    Ref<SceneObject> stoneInstPos;

    void onZoneEntered(SceneObject& other) override;

    static void describe(Schema<stonefalltrigger>& s);

  private:
    std::mt19937 random_{7};
};

} // namespace fl
