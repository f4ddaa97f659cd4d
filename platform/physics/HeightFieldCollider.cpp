/*
 * Builds a Bullet height field from a grid of heights. makeShape() checks the grid, copies it
 * scaled into data_ and returns the shape with the offset of its middle. The key carries version_,
 * so new values in a grid of the same size still differ from the old ones.
 */
#include "platform/physics/HeightFieldCollider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>

namespace fl {

HeightFieldCollider::~HeightFieldCollider() {
    // Runs here because data_, which the Bullet shape reads, is destroyed before the base
    // destructor starts.
    leaveSimulation();
}

void HeightFieldCollider::describe(Schema<HeightFieldCollider>& s) {
    describeCommon(s);
    s.field("rows", &HeightFieldCollider::rows);
    s.field("cols", &HeightFieldCollider::cols);
    s.field("heights", &HeightFieldCollider::heights);
    s.field("spacing", &HeightFieldCollider::spacing);
}

void HeightFieldCollider::setHeights(int r, int c, std::vector<float> h, float s) {
    rows = r;
    cols = c;
    heights = List<float>(std::move(h));
    spacing = s;
    ++version_;
}

Collider::ShapeKey HeightFieldCollider::shapeKey() const {
    return {{static_cast<float>(rows), static_cast<float>(cols), static_cast<float>(heights.size()),
             spacing},
            version_};
}

Collider::Built HeightFieldCollider::makeShape(glm::vec3 scale) {
    auto refuse = [&](const std::string& why) {
        Log::error("HeightFieldCollider on \"" + object().name() + "\": " + why);
        return Built{};
    };
    if (rows < 2 || cols < 2)
        return refuse(std::to_string(rows) + " x " + std::to_string(cols) +
                      " grid; it needs at least 2 rows and 2 columns");
    if (heights.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols))
        return refuse(std::to_string(heights.size()) + " heights for " + std::to_string(rows) +
                      " rows x " + std::to_string(cols) + " columns (needs " +
                      std::to_string(rows * cols) + ")");
    // Written as a negation so that NaN is refused too.
    if (!(spacing > 0)) return refuse("spacing must be above 0");
    glm::vec3 s = glm::abs(scale);
    data_.resize(heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        data_[i] = static_cast<const std::vector<float>&>(heights)[i] * s.y;
    auto [lo, hi] = std::minmax_element(data_.begin(), data_.end());
    float minH = *lo, maxH = *hi;
    auto shape =
        std::make_unique<btHeightfieldTerrainShape>(cols, rows, data_.data(), minH, maxH, 1, false);
    // The heights already carry the Y scale, so only the grid steps are scaled here.
    shape->setLocalScaling(btVector3(spacing * s.x, 1, spacing * s.z));
    // Bullet centres the grid on the middle of its bounds.
    glm::vec3 middle{(cols - 1) * spacing * s.x * 0.5f, (minH + maxH) * 0.5f,
                     (rows - 1) * spacing * s.z * 0.5f};
    // With 5 columns, spacing 2 and scale 1, middle.x is 4 * 2 * 0.5 = 4, which puts the first
    // column back at local x 0.
    return {std::move(shape), middle};
}

} // namespace fl
