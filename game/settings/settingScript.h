#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Image;
class Label;
class MobileControls;
class Slider;

// The settings panel, the same in the menus and in the mission's pause menu: steering mode, the
// hand the driving controls sit on, sensitivity, graphics quality, shadows, and the effects and
// music volumes. Every change takes effect at once (mixer, kit mode, quality, shadows); only a
// save writes it to the store. In a mission (`isGamePlay`) the music plays 15 dB quieter and the
// hand buttons switch the live driving controls at once.
//
// The mode highlights `controlsHower` are ordered by the stored mode number: 0 tilt, 1 steering
// wheel, 2 touch buttons. The arrows count their positions the other way round (0 touch buttons,
// 1 steering wheel, 2 tilt), so they show the highlight of the mode they have just applied,
// which is the stored mode number again; that way the start and the arrows always light the
// chosen mode.
class settingScript : public Behaviour {
  public:
    static inline Ref<settingScript> instance;

    float soundVolume = -20; // dB, to be saved
    float musicVolume = -20;
    Ref<Slider> soundSlider;
    Ref<Slider> musicSlider;
    Ref<Slider> SenstivitySlider;
    Ref<Label> qualityText;
    Ref<Label> shadowText;
    Ref<Image> tiltControl; // previews of the three modes, mirrored for the left hand
    Ref<Image> steeringControl;
    Ref<Image> buttonControls;
    int controlsIndex = 0; // the mode arrows' position: 0 touch buttons, 1 wheel, 2 tilt
    List<Ref<SceneObject>> controlsHower;
    Ref<SceneObject> soundOn;
    Ref<SceneObject> soundOff;
    int qualityCount = 0;           // scene-set: 0 low, 1 medium, 2 high
    int shadowCount = 0;            // scene-set: 0 off, 1 on
    int controlsCount = 0;          // the steering mode to be saved ("Controls")
    int leftRightControlsCount = 0; // the hand to be saved ("ControlLeftRight")
    bool isGamePlay = false;
    Ref<SceneObject> rightControls; // the mission's driving control sets
    Ref<SceneObject> leftControls;
    Ref<SceneObject> FlipButtonHover;
    Ref<MobileControls> mobileButtons; // the kit's on-screen controls, in a mission only

    // The first panel of a scene becomes `instance`.
    void onCreate() override;
    // Shows the stored mode, writes the first volumes on a fresh store, then applies the stored
    // settings.
    void onStart() override;

    // The sliders' change events: the mixer follows at once (music 15 dB lower in a mission).
    void adjustSoundVolume(float newVolumeSound);
    void adjustMusicVolume(float newVolumeMusic);
    // The sound toggle's faces: back to -20 dB for both, or both silent (-80 dB).
    void OnClickSoundOn();
    void OnClickSoundOFF();
    // The mode arrows: one position along (touch buttons, steering wheel, tilt), stopping at
    // either end; the kit takes the mode of the new position at once.
    void OnClickRight();
    void OnClickLeft();
    // A mode chosen directly; the kit takes it at once, and in a mission the controls rebind.
    void tiltMode();
    void steeringMode();
    void buttonMode();
    // "Left" or "Right": one quality step down or up, stopping at low and high.
    void QualityLeftRightBtn(std::string Btnname);
    // Shadows off when on, hard and soft when off.
    void ShadowLeftRightBtn();
    // The hand: mirrors the previews; in a mission also stores it and switches the control sets.
    void RightHandBtn();
    void LefthandBtn();
    // A quality step chosen directly.
    void graphicsSettingLow();
    void graphicsSettingMedium();
    void graphicsSettingHigh();
    // The language arrows; there is one language, so nothing changes.
    void LanguageLeftRightBtn(std::string Btnname);
    // Stores everything the panel holds; the mission HUD calls it on resume and restart too.
    void saveButtonClicked();
    // Applies the stored volumes, sensitivity and steering mode.
    void defaultSettings();

    static void describe(Schema<settingScript>& s);

  private:
    int storedMode() const; // "Controls", brought into 0..2
    void applyStored(int mode);
    void setMixer(const char* parameter, float dB);
    void applyQuality(int step);
    void applyArrowPosition();
    void setPreviewScale(float x);
    void rebindControls();
};

} // namespace fl
