#include "game/presentation/CameraTypes.h"

#include "game/presentation/CamRotate.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CutSceneOrbitCam.h"
#include "game/presentation/GamPlayCamRotate.h"
#include "game/presentation/MenuCamRotate.h"
#include "game/presentation/SmoothFollowCamera.h"
#include "game/presentation/newcamrotate.h"

namespace fl {

void registerCameraTypes() {
    auto& r = ClassRegistry::instance();
    r.add<CamRotate>("CamRotate");
    r.add<MenuCamRotate>("MenuCamRotate");
    r.add<GamPlayCamRotate>("GamPlayCamRotate");
    r.add<newcamrotate>("newcamrotate");
    r.add<SmoothFollowCamera>("SmoothFollowCamera");
    r.add<CameraShake>("CameraShake");
    r.add<CutSceneOrbitCam>("CutSceneOrbitCam");
}

} // namespace fl
