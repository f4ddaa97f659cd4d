#pragma once
#include "platform/core/World.h"

namespace fl {

class VehicleController;

// Turns the mission scene into one mission: switches on the level chosen in the level
// selection, puts the vehicle chosen in the garage on its start point, and hides the kit's own
// camera and controls 0.1 s in, so the opening cutscene has the screen. It keeps what the level
// script needs to hand the screen back: the kit's camera rig and controls, the finish point and
// the traffic spawner.
//
// A "CurrentLevel" outside the levels is logged and the level selection is loaded instead; a
// "Vehicle" outside the vehicles is logged and the first vehicle is used.
class GamePlayManager : public Behaviour {
  public:
    static inline Ref<GamePlayManager> instance;

    List<Ref<SceneObject>> levels;        // scene-set: level roots, index = level - 1
    List<Ref<SceneObject>> players_Array; // scene-set: vehicle templates, index = vehicle - 1
    Ref<SceneObject> playerPosition;      // the start point, child 0 of the level root
    Ref<SceneObject> playerPrefab;        // the vehicle of this mission
    Ref<SceneObject> levelPrefab;         // the chosen level's root
    Ref<SceneObject> rccCanvas;           // scene-set: the kit's on-screen controls
    Ref<SceneObject> rccCamera;           // scene-set: the kit's camera rig
    Ref<SceneObject> TraficSpaw;          // scene-set: the traffic spawner
    int levelNum = 0;
    Ref<SceneObject> finishPoint;         // scene-set
    Ref<VehicleController> rccController; // the vehicle's controller, taken at start; may be empty

    // Every object of the scene exists (the levels are built); switches the level on and
    // creates the vehicle.
    void onCreate() override;
    // After every onCreate of the scene: the vehicle is put on the start point again.
    void onStart() override;

    // The spawner rides on the camera: child 0 of child 0 of the rig, at its origin.
    void TraficSIn();
    // The spawner stays where it is, on its own.
    void TraficSOut();
    // Delayed call: the kit's camera, then its controls, go off screen.
    void rccoff();

    static void describe(Schema<GamePlayManager>& s);

  private:
    bool refused_ = false; // no level to play: the level selection is on its way
};

} // namespace fl
