/*
 * Fills the shared ClassRegistry with the camera, fade, text, blinker and other small presentation
 * behaviours, each under a fixed name. It creates no behaviour and keeps no state of its own; the
 * registry singleton holds the result. It has to run before a scene that uses one of these names
 * is loaded.
 */
#include "game/presentation/CameraTypes.h"

#include "game/presentation/ArrowFollowTarget.h"
#include "game/presentation/AxisRotator.h"
#include "game/presentation/CamRotate.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CurrencyManager.h"
#include "game/presentation/CutSceneOrbitCam.h"
#include "game/presentation/FadeIn.h"
#include "game/presentation/FadeOut.h"
#include "game/presentation/GamPlayCamRotate.h"
#include "game/presentation/IntrectableOff.h"
#include "game/presentation/MenuCamRotate.h"
#include "game/presentation/NeonFinish.h"
#include "game/presentation/ObjectOff.h"
#include "game/presentation/SmoothFollowCamera.h"
#include "game/presentation/Typing.h"
#include "game/presentation/UiTextAnimatorScript.h"
#include "game/presentation/doomoffset.h"
#include "game/presentation/helifanrotate.h"
#include "game/presentation/imageonoff.h"
#include "game/presentation/jeeplightscript.h"
#include "game/presentation/jeeponenabled.h"
#include "game/presentation/myfade.h"
#include "game/presentation/newcamrotate.h"
#include "game/presentation/skyboxrotate.h"
#include "game/presentation/specbaranimator.h"
#include "game/presentation/trucklightsonoff.h"
#include "game/presentation/water.h"

namespace fl {

// A new behaviour of this group needs its include above and one add line here.
void registerCameraTypes() {
    auto& r = ClassRegistry::instance();
    // The string is the name scene files use, while the template argument is the C++ type. The two
    // are spelled alike here, odd capitals included; renaming a class must leave its string alone,
    // or scenes holding the old name no longer match.
    r.add<CamRotate>("CamRotate");
    r.add<MenuCamRotate>("MenuCamRotate");
    r.add<GamPlayCamRotate>("GamPlayCamRotate");
    r.add<newcamrotate>("newcamrotate");
    r.add<SmoothFollowCamera>("SmoothFollowCamera");
    r.add<CameraShake>("CameraShake");
    r.add<CutSceneOrbitCam>("CutSceneOrbitCam");
    r.add<Typing>("Typing");
    r.add<UiTextAnimatorScript>("UiTextAnimatorScript");
    r.add<FadeIn>("FadeIn");
    r.add<FadeOut>("FadeOut");
    r.add<myfade>("myfade");
    r.add<specbaranimator>("specbaranimator");
    r.add<NeonFinish>("NeonFinish");
    r.add<ObjectOff>("ObjectOff");
    r.add<AxisRotator>("AxisRotator");
    r.add<helifanrotate>("helifanrotate");
    r.add<skyboxrotate>("skyboxrotate");
    r.add<doomoffset>("doomoffset");
    r.add<water>("water");
    r.add<trucklightsonoff>("trucklightsonoff");
    r.add<imageonoff>("imageonoff");
    r.add<jeeplightscript>("jeeplightscript");
    r.add<jeeponenabled>("jeeponenabled");
    r.add<IntrectableOff>("IntrectableOff");
    r.add<ArrowFollowTarget>("ArrowFollowTarget");
    // HandleTyreGrip and vehiclesoundmanager are not in this list; registerVehicleHelperTypes()
    // adds them.
    r.add<CurrencyManager>("CurrencyManager");
}

} // namespace fl
