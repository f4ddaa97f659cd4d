#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

struct LevelLayout;
struct LevelPlan;

// Builds the levels of the mission scene from the level file: under each level root it places
// the start point (child 0) and the finish place (child 1), and adds the road with its rails,
// the land around it, what stands along it, the wrecking "Ground" volumes over water and drops,
// the route and the traffic's road. It sits before the mission set-up in the scene, so the
// levels are whole when that switches one on.
class LevelBuilder : public Behaviour {
  public:
    List<Ref<SceneObject>> levels;                // the level roots, in level order
    std::string levelFile = "levels/levels.json"; // under the assets folder

    // Every level root is still inactive; builds the store's "CurrentLevel" (all of them when
    // it names none).
    void onCreate() override;

    // Builds level number `index` + 1 under `root` (tests build a level alone).
    static void build(SceneObject& root, const LevelLayout& layout, int index);

    static void describe(Schema<LevelBuilder>& s);
};

} // namespace fl
