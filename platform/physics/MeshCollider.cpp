#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <btBulletCollisionCommon.h>

namespace fl {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() {
    // Has to happen before the members go, since the shape reads points_ and indices_ through
    // arrays_.
    leaveSimulation();
}

void MeshCollider::describe(Schema<MeshCollider>& s) {
    describeCommon(s);
    s.field("vertices", &MeshCollider::vertices);
    s.field("triangles", &MeshCollider::triangles);
}

void MeshCollider::setMesh(std::vector<glm::vec3> v, std::vector<int> t) {
    vertices = List<glm::vec3>(std::move(v));
    triangles = List<int>(std::move(t));
    ++version_;
}

Collider::ShapeKey MeshCollider::shapeKey() const {
    return {{static_cast<float>(vertices.size()), static_cast<float>(triangles.size()), 0, 0},
            version_};
}

Collider::Built MeshCollider::makeShape(glm::vec3 scale) {
    auto refuse = [&](const std::string& why) {
        Log::error("MeshCollider on \"" + object().name() + "\": " + why);
        return Built{};
    };
    if (triangles.empty() || triangles.size() % 3 != 0)
        return refuse(std::to_string(triangles.size()) +
                      " triangle indices; a mesh needs three per triangle and at least one");
    for (int i : triangles)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size())
            return refuse("triangle index " + std::to_string(i) + " is out of range (" +
                          std::to_string(vertices.size()) + " vertices)");
    // The shape in use (if any) is gone already, so the arrays it read can be replaced.
    arrays_.reset();
    grid_.clear();
    points_.clear();
    points_.reserve(vertices.size() * 3);
    for (const glm::vec3& v : static_cast<const std::vector<glm::vec3>&>(vertices)) {
        glm::vec3 p = v * scale;
        points_.insert(points_.end(), {p.x, p.y, p.z});
    }
    indices_.assign(triangles.begin(), triangles.end());
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), indices_.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), points_.data(), 3 * static_cast<int>(sizeof(float)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true, true);
    // The grid hands out triangles in the order the shape's tree visits its leaves. The node
    // array has room for one node more than the tree uses, which reads as a leaf again: only
    // each triangle's first leaf counts.
    std::vector<int> order;
    if (btOptimizedBvh* tree = shape->getOptimizedBvh(); tree && tree->isQuantized()) {
        const auto& nodes = tree->getQuantizedNodeArray();
        const size_t triangles = indices_.size() / 3;
        std::vector<bool> seen(triangles, false);
        order.reserve(triangles);
        for (int i = 0; i < nodes.size(); ++i) {
            if (!nodes[i].isLeafNode()) continue;
            const int t = nodes[i].getTriangleIndex();
            if (t < 0 || static_cast<size_t>(t) >= triangles || seen[static_cast<size_t>(t)])
                continue;
            seen[static_cast<size_t>(t)] = true;
            order.push_back(t);
        }
    }
    grid_.build(points_, indices_, order);
    return {std::move(shape), glm::vec3(0)};
}

} // namespace fl
