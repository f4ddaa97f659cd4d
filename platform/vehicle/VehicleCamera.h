#pragma once
#include "platform/core/World.h"

namespace fl {

// The kit's driving camera, on the root of a rig: root → child 0 (the pivot) → child 0 (the
// camera itself). The root follows the vehicle and turns with it; the pivot sits behind and above
// (chase) or high overhead (top-down) and looks at the vehicle. Whatever hangs under the camera
// object (the traffic spawner) moves with the view.
//
// In the chase view a building or a car between the vehicle and the camera pulls the camera in
// along its line of sight, quickly, and lets it back out slowly once the view is clear, so
// passing traffic neither hides the vehicle nor makes the view jump back and forth.
class VehicleCamera : public Behaviour {
  public:
    enum class ViewMode { Chase = 0, TopDown = 1 };

    Ref<SceneObject> playerCar; // empty: the object tagged "Player", looked up as needed
    int cameraMode = 0;         // 0 chase, 1 top-down
    float distance = 8;         // chase: metres behind
    float height = 3;           // chase: metres above
    float topDownHeight = 28;   // top-down: metres above
    float rotationDamping = 3;  // how fast the rig turns after the vehicle, per second
    float lookHeight = 1;       // the point looked at, above the vehicle's origin
    float minDistance = 3;      // chase: the nearest an obstacle may pull the camera in
    float pullInSpeed = 12;     // how fast the camera comes in to a clear spot, per second
    float easeOutSpeed = 1.5f;  // how fast it goes back out once the way is clear, per second

    ViewMode viewMode() const { return cameraMode == 1 ? ViewMode::TopDown : ViewMode::Chase; }
    void setViewMode(ViewMode m) { cameraMode = static_cast<int>(m); }
    void ChangeCamera() { cameraMode = cameraMode == 1 ? 0 : 1; }
    void TopDown() { setViewMode(ViewMode::TopDown); }
    void Chase() { setViewMode(ViewMode::Chase); }

    // The rig snaps behind the vehicle when it (re)appears.
    void onEnabled() override;
    // After every vehicle has moved for the frame.
    void onLateFrame() override;

    static void describe(Schema<VehicleCamera>& s);

  private:
    SceneObject* target();
    void place(float blend);
    // How much of the chase line from the look point is clear of everything but the vehicle.
    float clearReach(SceneObject& vehicle, glm::vec3 look, glm::vec3 eye) const;
    float yaw_ = 0;
    float reach_ = -1;       // the chase distance in use; below 0 until the first placement
    Ref<SceneObject> found_; // the vehicle tagged "Player" last looked up
};

} // namespace fl
