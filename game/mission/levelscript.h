#pragma once
#include "platform/core/World.h"

namespace fl {

class Animator;

// The story of a level: the opening cutscene, then the station cutscene, then the drive (the
// kit's camera and controls, the map, the barriers and the finish point handed over, the traffic
// riding on the camera), the final cutscene when the vehicle arrives and the fire sequence when
// the firefighter reaches the fire. A cutscene has ended once its controller's state has played
// through once.
class levelscript : public Behaviour {
  public:
    static inline Ref<levelscript> instance;

    Ref<SceneObject> firstCutScene;
    Ref<SceneObject> StationCutScene;
    Ref<SceneObject> FinalCutScene;
    Ref<SceneObject> firstCutCamera;
    Ref<Animator> firstAnimator, stationAnimator, finalAnimator;
    Ref<SceneObject> extraCanvas;
    Ref<SceneObject> fade2;
    Ref<SceneObject> map;
    bool firstend = false, stationend = false, finalend = false;
    Ref<SceneObject> barriers;
    List<Ref<SceneObject>> fire;
    Ref<SceneObject> water;
    bool carorheliLevel = false;

    // The level is on and the vehicle placed; the traffic spawner waits at the start point.
    void onStart() override;
    void onFixedStep() override;

    void firstcutoff(); // delayed calls
    void FadeOn();
    void FadeOn2();
    void FinalCutSceneFun();
    Sequence FireOff();

    static void describe(Schema<levelscript>& s);

  private:
    static bool ended(const Ref<Animator>& a);
};

} // namespace fl
