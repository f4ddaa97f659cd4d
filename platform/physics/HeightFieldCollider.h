#pragma once
#include "platform/core/List.h"
#include "platform/physics/Collider.h"

#include <vector>

namespace fl {

// Static ground from a grid of heights: `heights[row * cols + col]` is the height at local
// (col × spacing, height, row × spacing), so the grid starts at the object's origin and runs
// along +X (columns) and +Z (rows). Always static, even under a RigidBody.
class HeightFieldCollider : public Collider {
  public:
    ~HeightFieldCollider() override;

    int rows = 0;
    int cols = 0;
    List<float> heights;
    float spacing = 1.0f;

    // Replaces the grid; the next step rebuilds it. Assigning the fields of a collider that is
    // already in the simulation needs this call (or rebuild()) to be seen.
    void setHeights(int rows, int cols, std::vector<float> heights, float spacing);
    void rebuild() { ++version_; }

    static void describe(Schema<HeightFieldCollider>& s);

  protected:
    ShapeKey shapeKey() const override;
    Built makeShape(glm::vec3 scale) override;
    bool canJoinBody() const override { return false; }

  private:
    uint64_t version_ = 0;
    std::vector<float> data_; // the built grid, scaled; Bullet reads it in place
};

} // namespace fl
