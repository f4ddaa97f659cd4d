/*
 * Turns presses and slider moves on the settings panel into changes of the audio mixer, the input
 * kit and the renderer, and keeps the values that a save writes to the store. On start the store
 * fills the controls and the mixer, while the graphics texts are read back from the renderer,
 * which already holds its settings. From then on the handlers apply a change first and note it in
 * a member such as `controlsCount` or `musicVolume`. Those members are what `saveButtonClicked`
 * stores, so a new handler that skips its member would have its change lost on save.
 */
#include "game/settings/settingScript.h"

#include "game/settings/SoundManager.h"
#include "game/state/PrefRange.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/MobileInputMode.h"

namespace fl {

namespace {
// Taken off only on the way to the mixer. The sliders, `musicVolume` and the store hold the value
// without it: a music volume of -20 reaches the mixer as -35 in a mission and as -20 in the menus.
constexpr float kMissionMusicDrop = 15; // dB the music loses in a mission
constexpr float kFirstVolume = -20;
constexpr float kSilence = -80;
// Indexed by quality step, so the order must stay 0 low, 1 medium, 2 high.
const char* const kQualityTexts[] = {"LOW", "MEDIUM", "HIGH"};
} // namespace

// `controlsCount` and `leftRightControlsCount` are left out because `onStart` fills both from the
// store.
void settingScript::describe(Schema<settingScript>& s) {
    s.field("soundVolume", &settingScript::soundVolume)
        .field("musicVolume", &settingScript::musicVolume)
        .field("soundSlider", &settingScript::soundSlider)
        .field("musicSlider", &settingScript::musicSlider)
        .field("SenstivitySlider", &settingScript::SenstivitySlider)
        .field("qualityText", &settingScript::qualityText)
        .field("shadowText", &settingScript::shadowText)
        .field("tiltControl", &settingScript::tiltControl)
        .field("steeringControl", &settingScript::steeringControl)
        .field("buttonControls", &settingScript::buttonControls)
        .field("controlsIndex", &settingScript::controlsIndex)
        .field("controlsHower", &settingScript::controlsHower)
        .field("soundOn", &settingScript::soundOn)
        .field("soundOff", &settingScript::soundOff)
        .field("qualityCount", &settingScript::qualityCount)
        .field("shadowCount", &settingScript::shadowCount)
        .field("isGamePlay", &settingScript::isGamePlay)
        .field("rightControls", &settingScript::rightControls)
        .field("leftControls", &settingScript::leftControls)
        .field("FlipButtonHover", &settingScript::FlipButtonHover)
        .field("mobileButtons", &settingScript::mobileButtons);
    // Operations are bound by these names, so renaming one here breaks the controls that call it.
    s.op("adjustSoundVolume", &settingScript::adjustSoundVolume)
        .op("adjustMusicVolume", &settingScript::adjustMusicVolume)
        .op("OnClickSoundOn", &settingScript::OnClickSoundOn)
        .op("OnClickSoundOFF", &settingScript::OnClickSoundOFF)
        .op("OnClickRight", &settingScript::OnClickRight)
        .op("OnClickLeft", &settingScript::OnClickLeft)
        .op("tiltMode", &settingScript::tiltMode)
        .op("steeringMode", &settingScript::steeringMode)
        .op("buttonMode", &settingScript::buttonMode)
        .op("QualityLeftRightBtn", &settingScript::QualityLeftRightBtn)
        .op("ShadowLeftRightBtn", &settingScript::ShadowLeftRightBtn)
        .op("RightHandBtn", &settingScript::RightHandBtn)
        .op("LefthandBtn", &settingScript::LefthandBtn)
        .op("graphicsSettingLow", &settingScript::graphicsSettingLow)
        .op("graphicsSettingMedium", &settingScript::graphicsSettingMedium)
        .op("graphicsSettingHigh", &settingScript::graphicsSettingHigh)
        .op("LanguageLeftRightBtn", &settingScript::LanguageLeftRightBtn)
        .op("saveButtonClicked", &settingScript::saveButtonClicked)
        .op("defaultSettings", &settingScript::defaultSettings);
}

// A live panel keeps the slot. Testing `alive()` rather than whether the reference was ever set
// lets the next scene's panel take over once the old one is gone.
void settingScript::onCreate() {
    if (!instance.alive()) instance = this;
}

void settingScript::onStart() {
    auto& prefs = world().get<PrefStore>();
    // A stored mode or hand outside its range is read as the nearer valid one, so the start goes
    // through and the next save keeps the volumes, sensitivity and hand the player chose.
    controlsCount = storedMode();
    // Clears every highlight before lighting one, so exactly one stays lit whatever the scene had
    // active. The list needs an entry for each of the modes 0 to 2.
    for (auto& h : controlsHower) h->setActive(false);
    controlsHower.at(controlsCount)->setActive(true);
    leftRightControlsCount = prefInRange(prefs, "ControlLeftRight", 0, 0, 1);
    // The saved hand shows as chosen whenever the panel opens, not only after a press.
    if (SceneObject* hover = FlipButtonHover.tryGet())
        hover->setActive(leftRightControlsCount == 1);
    // "Sound" stands for the pair: when it is absent both volumes are written. This has to come
    // before `applyStored`, which reads them without giving a default.
    if (!prefs.hasKey("Sound")) {
        prefs.setFloat("Sound", kFirstVolume);
        prefs.setFloat("Music", kFirstVolume);
    }
    applyStored(controlsCount);
    // The panel shows the graphics in use: the stored choice (applied at start) or the level
    // picked for this machine, so a save keeps them rather than the panel's first values.
    const RenderSettings& render = world().get<RenderSettings>();
    qualityCount = render.qualityLevel();
    qualityText->setText(kQualityTexts[qualityCount]);
    // Any shadow setting other than Off counts as on.
    shadowCount = render.shadows() == ShadowQuality::Off ? 0 : 1;
    shadowText->setText(shadowCount ? "ON" : "OFF");
}

int settingScript::storedMode() const {
    return prefInRange(world().get<PrefStore>(), "Controls", 1, 0, 2);
}

// Music goes through here as well: the effects group's mixer carries both "SoundVol" and
// "MusicVol". A sound manager must exist by the time this is called.
void settingScript::setMixer(const char* parameter, float dB) {
    SoundManager::instance->soundsGroup().audioMixer().setFloat(parameter, dB);
}

// Goes back to the last saved values, not to the first volumes. Hand, quality and shadows are not
// touched.
void settingScript::defaultSettings() {
    applyStored(storedMode());
}

void settingScript::applyStored(int mode) {
    auto& prefs = world().get<PrefStore>();
    soundSlider->setValue(prefs.getFloat("Sound"));
    musicSlider->setValue(prefs.getFloat("Music"));
    setMixer("SoundVol", prefs.getFloat("Sound"));
    setMixer("MusicVol", prefs.getFloat("Music") - (isGamePlay ? kMissionMusicDrop : 0));
    // Until a sensitivity has been saved the slider starts at 0.5.
    SenstivitySlider->setValue(prefs.getFloat("Senstivity", 0.5f));
    auto& kit = world().get<MobileInputMode>();
    switch (mode) {
    case 1:
        kit.setMode(MobileInput::SteeringWheel);
        break;
    case 2:
        kit.setMode(MobileInput::TouchButtons);
        break;
    case 0:
        kit.setMode(MobileInput::Gyroscope);
        break;
    default:
        break; // an unknown mode leaves the kit as it is
    }
}

// `musicVolume` keeps the slider's value without the mission drop. Dragging to -10 in a mission
// puts -25 on the mixer but saves -10; storing the lowered value would take off another 15 dB each
// time it was loaded.
void settingScript::adjustMusicVolume(float newVolumeMusic) {
    setMixer("MusicVol", isGamePlay ? newVolumeMusic - kMissionMusicDrop : newVolumeMusic);
    musicVolume = newVolumeMusic;
}

void settingScript::adjustSoundVolume(float newVolumeSound) {
    setMixer("SoundVol", newVolumeSound);
    soundVolume = newVolumeSound;
}

void settingScript::OnClickSoundOn() {
    soundOff->setActive(true);
    soundOn->setActive(false);
    adjustMusicVolume(kFirstVolume);
    adjustSoundVolume(kFirstVolume);
}

// Silence replaces the noted volumes, so a save made now stores -80 for both, and switching back
// on gives -20 rather than the earlier levels.
void settingScript::OnClickSoundOFF() {
    soundOff->setActive(false);
    soundOn->setActive(true);
    adjustMusicVolume(kSilence);
    adjustSoundVolume(kSilence);
}

void settingScript::rebindControls() {
    mobileButtons->rebind();
}

// Like the other two mode methods, sets the kit's mode before the rebind. The rebind is limited to
// missions because `mobileButtons` exists only there.
void settingScript::tiltMode() {
    world().get<MobileInputMode>().setMode(MobileInput::Gyroscope);
    controlsCount = 0;
    if (isGamePlay) rebindControls();
}

void settingScript::steeringMode() {
    world().get<MobileInputMode>().setMode(MobileInput::SteeringWheel);
    controlsCount = 1;
    if (isGamePlay) rebindControls();
}

void settingScript::buttonMode() {
    world().get<MobileInputMode>().setMode(MobileInput::TouchButtons);
    controlsCount = 2;
    if (isGamePlay) rebindControls();
}

void settingScript::OnClickRight() {
    if (controlsIndex == 2) return;
    ++controlsIndex;
    applyArrowPosition();
}

void settingScript::OnClickLeft() {
    if (controlsIndex == 0) return;
    --controlsIndex;
    applyArrowPosition();
}

// The mode method called here sets `controlsCount`, which then picks the highlight. Position 0
// calls `buttonMode`, which sets 2, so highlight 2 lights up; using `controlsIndex` for the
// highlight would light the tilt one instead.
void settingScript::applyArrowPosition() {
    for (auto& h : controlsHower) h->setActive(false);
    switch (controlsIndex) {
    case 0:
        buttonMode();
        break;
    case 1:
        steeringMode();
        break;
    case 2:
        tiltMode();
        break;
    default:
        break;
    }
    // The highlights follow the stored numbering (see the class comment): the mode just applied.
    controlsHower.at(controlsCount)->setActive(true);
}

// A scale of -1 on x mirrors a preview and 1 restores it.
void settingScript::setPreviewScale(float x) {
    const glm::vec3 scale(x, 1, 1);
    tiltControl->object().setLocalScale(scale);
    steeringControl->object().setLocalScale(scale);
    buttonControls->object().setLocalScale(scale);
}

void settingScript::RightHandBtn() {
    leftRightControlsCount = 0;
    FlipButtonHover->setActive(false);
    setPreviewScale(1);
    // Outside a mission the hand waits for a save. In one it is stored at once, and the controls
    // rebind after the active set has been switched.
    if (!isGamePlay) return;
    world().get<PrefStore>().setInt("ControlLeftRight", 0);
    rightControls->setActive(true);
    leftControls->setActive(false);
    rebindControls();
}

void settingScript::LefthandBtn() {
    leftRightControlsCount = 1;
    setPreviewScale(-1);
    FlipButtonHover->setActive(true);
    if (!isGamePlay) return;
    world().get<PrefStore>().setInt("ControlLeftRight", 1);
    rightControls->setActive(false);
    leftControls->setActive(true);
    rebindControls();
}

void settingScript::QualityLeftRightBtn(std::string Btnname) {
    if (Btnname == "Left") {
        if (qualityCount > 0) applyQuality(--qualityCount);
    } else if (Btnname == "Right") {
        // The last step up starts from 1: Right at medium gives 2, and at 2 nothing happens. The
        // count changes before the call, so `applyQuality` receives the new step.
        if (qualityCount <= 1) applyQuality(++qualityCount);
    }
}

void settingScript::applyQuality(int step) {
    // Also keeps the index into the three texts within bounds.
    if (step < 0 || step > 2) return; // only the three steps exist
    world().get<RenderSettings>().chooseQualityLevel(step);
    qualityText->setText(kQualityTexts[step]);
}

void settingScript::graphicsSettingLow() {
    applyQuality(0);
    qualityCount = 0;
}

void settingScript::graphicsSettingMedium() {
    applyQuality(1);
    qualityCount = 1;
}

void settingScript::graphicsSettingHigh() {
    applyQuality(2);
    qualityCount = 2;
}

void settingScript::ShadowLeftRightBtn() {
    if (shadowCount == 1) {
        world().get<RenderSettings>().setShadows(ShadowQuality::Off);
        shadowCount = 0;
        shadowText->setText("OFF");
    } else if (shadowCount == 0) {
        world().get<RenderSettings>().setShadows(ShadowQuality::HardAndSoft);
        shadowCount = 1;
        shadowText->setText("ON");
    }
}

void settingScript::LanguageLeftRightBtn(std::string Btnname) {
    (void)Btnname; // there is one language
}

void settingScript::saveButtonClicked() {
    auto& prefs = world().get<PrefStore>();
    prefs.setInt("Quality", qualityCount);
    prefs.setInt("Shadow", shadowCount);
    prefs.setInt("Controls", controlsCount);
    prefs.setInt("ControlLeftRight", leftRightControlsCount);
    prefs.setFloat("Sound", soundVolume);
    prefs.setFloat("Music", musicVolume);
    // The sound toggle changes the volumes without moving the sliders, so the save brings them
    // into line with what was stored.
    soundSlider->setValue(prefs.getFloat("Sound"));
    musicSlider->setValue(prefs.getFloat("Music"));
    // Sensitivity has no change handler here, so its value is read straight from the slider.
    prefs.setFloat("Senstivity", SenstivitySlider->value);
    if (isGamePlay) rebindControls();
}

} // namespace fl
