#pragma once
#include "platform/core/List.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleGrid.h"

#include <vector>

class btTriangleIndexVertexArray;

namespace fl {

// A static triangle mesh (roads, ground) in the object's local frame: three indices into
// `vertices` per triangle. Always static, even under a RigidBody.
class MeshCollider : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    List<glm::vec3> vertices;
    List<int> triangles;

    // Replaces the mesh; the next step rebuilds it. Assigning the fields of a collider that is
    // already in the simulation needs this call (or rebuild()) to be seen.
    void setMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    void rebuild() { ++version_; }

    static void describe(Schema<MeshCollider>& s);
    const TriangleGrid* triangleGrid() const override { return grid_.empty() ? nullptr : &grid_; }

  protected:
    ShapeKey shapeKey() const override;
    Built makeShape(glm::vec3 scale) override;
    bool canJoinBody() const override { return false; }

  private:
    uint64_t version_ = 0;
    // The built mesh: Bullet reads these arrays in place.
    std::vector<float> points_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    TriangleGrid grid_; // over points_ and indices_, for short rays
};

} // namespace fl
