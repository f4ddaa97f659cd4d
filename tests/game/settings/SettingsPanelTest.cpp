// The settings panel in a menu and in the mission's pause menu, with the shipped panel data:
// first start, stored settings, every control, saving, and the pause menu's tabs.
#include "SettingsWorld.h"
#include "game/settings/StoredGraphics.h"

#include <climits>

namespace fl::test {
namespace {

// Runs the settings panel against a whole headless world and checks what the player would see and
// hear next to what ends up in the store. A typical case takes a world from fresh(), puts values
// in its prefs, writes a scene file and enters it, so the panel's start has read the store by the
// time the checks begin. Values set after that are seen only at the next start. The panel is then
// driven by clicks through the interface or by direct calls, and the mixer, render settings, kit
// mode, highlights and prefs are compared. Checks that hold in both scenes loop over kPlaces,
// where a mission differs by its pause menu, its on-screen controls and quieter music.
struct Place {
    const char* name;
    bool mission;
    float musicDrop; // dB the mixer's music is below the stored value
};
// With -20 stored, MusicVol is expected at -20 in the menu and at -20 - 15 = -35 in the mission.
// SoundVol has no such drop.
const Place kPlaces[] = {{"menu", false, 0}, {"mission", true, 15}};

// Writes the scene file first, because enter loads it by name and runs the first frame. Prefs and
// the kit mode a test wants the panel to meet at its start must be set before this call.
void enterPlace(SettingsWorld& w, const Place& p) {
    if (p.mission) {
        w.writeMission();
        w.enter("Mission");
    } else {
        w.writeMenu();
        w.enter("Menu");
    }
}
// Opens the page of the panel that holds the volumes (the driving controls share it in the
// pause menu).
void openVolumes(SettingsWorld& w, const Place& p) {
    // In a menu the volumes are not on the tab that opens first, so true adds a click on the tab
    // button after the panel is shown.
    if (p.mission)
        w.openPauseSettings();
    else
        w.openMenuPanel(true);
}
// The name of the one active mode highlight ("" when none or more than one is active).
std::string activeHighlight(SettingsWorld& w) {
    // Holds the last active name found; it counts only if the loop saw no other.
    std::string shown;
    int count = 0;
    for (auto& h : w.panel().controlsHower)
        if (h->activeSelf()) {
            shown = h->name();
            ++count;
        }
    // Two lit highlights give "" too, so a mode change that lights the new one without putting out
    // the old one fails the comparison instead of passing by loop order.
    return count == 1 ? shown : "";
}
// Reads the tilt preview as the sample for the hand: x is 1 for the right hand and -1, a mirror
// image, for the left.
glm::vec3 previewScale(SettingsWorld& w) {
    return w.panel().tiltControl->object().localScale();
}
// Call this only in a mission: writeMission is what creates "Controls Canvas", and object() fails
// the test and throws when the name is not found.
MobileControls& kitControls(SettingsWorld& w) {
    return w.object("Controls Canvas").get<MobileControls>();
}

using SettingsPanelTest = SettingsTest;

TEST_F(SettingsPanelTest, AFreshStoreStartsAtMinusTwentyWithTheWheelOnTheRight) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        SettingsWorld& w = fresh();
        w.kit.setMode(MobileInput::TouchButtons); // the panel must set it
        enterPlace(w, p);
        // The fallback of 1 is a value the panel would not store here, so reading -20 proves that
        // the start itself wrote the key and that it is not merely absent.
        EXPECT_EQ(w.prefs->getFloat("Sound", 1), -20);
        EXPECT_EQ(w.prefs->getFloat("Music", 1), -20);
        EXPECT_EQ(w.panel().soundSlider->value, -20);
        EXPECT_EQ(w.panel().musicSlider->value, -20);
        EXPECT_EQ(w.mixer("SoundVol"), -20);
        EXPECT_EQ(w.mixer("MusicVol"), -20 - p.musicDrop);
        // The kit was put in touch mode before the scene started, so the wheel can only come from
        // the panel's start.
        EXPECT_EQ(w.kit.mode(), MobileInput::SteeringWheel);
        EXPECT_EQ(activeHighlight(w), "Steering Wheel Highlight");
        EXPECT_EQ(w.panel().leftRightControlsCount, 0);
        EXPECT_FALSE(w.panel().FlipButtonHover->activeSelf());
        EXPECT_EQ(previewScale(w), glm::vec3(1, 1, 1));
        EXPECT_EQ(w.panel().SenstivitySlider->value, 0.5f);
        EXPECT_FALSE(w.prefs->hasKey("Controls")) << "written only on save";
        if (p.mission) {
            // R2 belongs to the right hand's set, so the kit is bound to match the hand count of
            // 0.
            EXPECT_EQ(kitControls(w).accelerateControl->name(), "R2");
        }
        // rfind with position 0 matches only at the front of the line, so a line that mentions
        // "error:" further on is not counted. The log was cleared when this world was built.
        for (auto& line : Log::lines())
            EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
    }
}

TEST_F(SettingsPanelTest, StoredSettingsAreAppliedWhenThePanelStarts) {
    // The stored number picks the mode: 0 is tilt, 1 the wheel, 2 the touch buttons. This is not
    // the order of the arrows, which start with touch at the left end.
    struct Case {
        int controls;
        MobileInput mode;
        const char* highlight;
    } cases[] = {{0, MobileInput::Gyroscope, "Tilt Highlight"},
                 {1, MobileInput::SteeringWheel, "Steering Wheel Highlight"},
                 {2, MobileInput::TouchButtons, "Touch Buttons Highlight"}};
    for (const Place& p : kPlaces)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", controls " + std::to_string(c.controls));
            SettingsWorld& w = fresh();
            w.prefs->setFloat("Sound", -10);
            w.prefs->setFloat("Music", -30);
            w.prefs->setFloat("Senstivity", 0.8f);
            w.prefs->setInt("Controls", c.controls);
            w.prefs->setInt("ControlLeftRight", 1);
            // Start from a mode other than the expected one, or a panel that never set the kit
            // would pass: touch when tilt is expected, tilt for the other two.
            w.kit.setMode(c.mode == MobileInput::Gyroscope ? MobileInput::TouchButtons
                                                           : MobileInput::Gyroscope);
            enterPlace(w, p);
            EXPECT_EQ(w.panel().soundSlider->value, -10);
            EXPECT_EQ(w.panel().musicSlider->value, -30);
            EXPECT_EQ(w.mixer("SoundVol"), -10);
            EXPECT_EQ(w.mixer("MusicVol"), -30 - p.musicDrop);
            EXPECT_FLOAT_EQ(w.panel().SenstivitySlider->value, 0.8f);
            EXPECT_EQ(w.kit.mode(), c.mode);
            EXPECT_EQ(activeHighlight(w), c.highlight);
            // controlsCount is the mode and controlsIndex the arrows' position, and the two are
            // independent at the start. With 2 stored the count is 2 while the index is still 0.
            EXPECT_EQ(w.panel().controlsCount, c.controls);
            EXPECT_EQ(w.panel().controlsIndex, 0) << "the arrows start at the left end";
            EXPECT_EQ(w.panel().leftRightControlsCount, 1);
            EXPECT_TRUE(w.panel().FlipButtonHover->activeSelf()) << "the saved hand is shown";
            if (p.mission) {
                // The stored hand must reach the kit as well as the panel: controls are bound from
                // the left set, and only that set is shown.
                EXPECT_EQ(kitControls(w).accelerateControl->name(), "L2");
                EXPECT_TRUE(w.object("Left Set").activeSelf());
                EXPECT_FALSE(w.object("Right Set").activeSelf());
            }
        }
}

TEST_F(SettingsPanelTest, AStoredModeOrHandOutOfRangeIsReadAsTheNearestAndTheSaveKeepsTheRest) {
    // Only the key named in a row is out of range, the other keeps its valid 1. So 7 becomes mode
    // 2 (touch) and -1 becomes 0 (tilt), both with hand 1, while the hand rows keep the wheel and
    // turn 2 into 1 and INT_MIN into 0.
    struct Case {
        const char* key;
        int stored;
        MobileInput mode; // what the kit is set to
        int hand;         // the hand saved
    } cases[] = {{"Controls", 7, MobileInput::TouchButtons, 1},
                 {"Controls", -1, MobileInput::Gyroscope, 1},
                 {"ControlLeftRight", 2, MobileInput::SteeringWheel, 1},
                 {"ControlLeftRight", INT_MIN, MobileInput::SteeringWheel, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        SettingsWorld& w = fresh();
        Log::clear();
        w.prefs->setFloat("Sound", -7);
        w.prefs->setFloat("Music", -33);
        w.prefs->setFloat("Senstivity", 0.8f);
        w.prefs->setInt("Controls", 1);
        w.prefs->setInt("ControlLeftRight", 1);
        // Must come after the two valid values, since it overwrites one of them.
        w.prefs->setInt(c.key, c.stored);
        w.kit.setMode(MobileInput::TouchButtons);
        w.writeMenu();
        w.enter("Menu");
        EXPECT_EQ(w.kit.mode(), c.mode);
        std::vector<std::string> errors;
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) errors.push_back(l);
        // Has to be an ASSERT, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << "one line for the value, and the start went through";
        EXPECT_NE(
            errors[0].find(std::string("\"") + c.key + "\" holds " + std::to_string(c.stored)),
            std::string::npos)
            << errors[0];
        w.panel().saveButtonClicked();
        // Neither volume is the -20 of a fresh store, so these checks fail if the bad value cut
        // the start short and the save then wrote defaults over the player's settings.
        EXPECT_EQ(w.prefs->getFloat("Sound"), -7);
        EXPECT_EQ(w.prefs->getFloat("Music"), -33);
        EXPECT_FLOAT_EQ(w.prefs->getFloat("Senstivity"), 0.8f);
        // The save replaces the bad number with the hand in use: 2 is stored back as 1, INT_MIN as
        // 0.
        EXPECT_EQ(w.prefs->getInt("ControlLeftRight"), c.hand);
        const int savedMode = w.prefs->getInt("Controls");
        EXPECT_TRUE(savedMode >= 0 && savedMode <= 2) << savedMode;
    }
}

TEST_F(SettingsPanelTest, QualityArrowsStopAtBothEndsAndOnlyLeftOrRightMoveThem) {
    // The first two rows push against an end, where count, text and render level must all stay.
    // The others move one step, and the text and level follow.
    struct Case {
        int from;
        const char* arrow;
        int to;
        const char* text; // nullptr: unchanged
    } cases[] = {{2, "Right", 2, nullptr}, {0, "Left", 0, nullptr},   {1, "Left", 0, "LOW"},
                 {1, "Right", 2, "HIGH"},  {0, "Right", 1, "MEDIUM"}, {2, "Left", 1, "MEDIUM"}};
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    w.openMenuPanel(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.arrow);
        w.panel().qualityCount = c.from;
        w.panel().qualityText->setText("unchanged");
        w.render.setQualityLevel(c.from == 1 ? 1 : 1 - c.from / 2); // not what the arrow sets
        // At an end the level set above differs from the count: 0 for count 2, and 1 for count 0.
        // An arrow that stopped but applied its level again would therefore no longer match this
        // value.
        const int before = w.render.qualityLevel();
        ASSERT_EQ(w.click("settingScript", "QualityLeftRightBtn", std::string(c.arrow)), "");
        EXPECT_EQ(w.panel().qualityCount, c.to);
        EXPECT_EQ(w.panel().qualityText->text, c.text ? c.text : "unchanged");
        EXPECT_EQ(w.render.qualityLevel(), c.text ? c.to : before);
    }
    // The last case left the count at 1, in the middle, so a move in either direction would show.
    w.panel().QualityLeftRightBtn("Up");
    EXPECT_EQ(w.panel().qualityCount, 1);
    w.panel().graphicsSettingLow();
    EXPECT_EQ(w.panel().qualityCount, 0);
    EXPECT_EQ(w.render.qualityLevel(), 0);
    EXPECT_EQ(w.panel().qualityText->text, "LOW");
    // Coming from LOW, this has to jump from 0 straight to 2, which one arrow step could not do.
    w.panel().graphicsSettingHigh();
    EXPECT_EQ(w.panel().qualityCount, 2);
    EXPECT_EQ(w.render.qualityLevel(), 2);
    EXPECT_EQ(w.panel().qualityText->text, "HIGH");
    w.panel().saveButtonClicked();
    EXPECT_EQ(w.prefs->getInt("Quality", -1), 2);
}

TEST_F(SettingsPanelTest, ShadowToggleSwitchesBetweenOffAndHardAndSoft) {
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    w.openMenuPanel(true);
    // The clicks below depend on starting from on: the first must go to off, the second back.
    ASSERT_EQ(w.panel().shadowCount, 1);
    ASSERT_EQ(w.click("settingScript", "ShadowLeftRightBtn"), "");
    EXPECT_EQ(w.render.shadows(), ShadowQuality::Off);
    EXPECT_EQ(w.panel().shadowText->text, "OFF");
    EXPECT_EQ(w.panel().shadowCount, 0);
    ASSERT_EQ(w.click("settingScript", "ShadowLeftRightBtn"), "");
    EXPECT_EQ(w.render.shadows(), ShadowQuality::HardAndSoft);
    EXPECT_EQ(w.panel().shadowText->text, "ON");
    EXPECT_EQ(w.panel().shadowCount, 1);
    // A count that is neither 0 nor 1 makes the toggle do nothing. HardOnly is set because neither
    // side of the toggle uses it, so any write to the render settings would be noticed.
    w.panel().shadowCount = 5;
    w.render.setShadows(ShadowQuality::HardOnly);
    w.panel().ShadowLeftRightBtn();
    EXPECT_EQ(w.panel().shadowCount, 5);
    EXPECT_EQ(w.panel().shadowText->text, "ON");
    EXPECT_EQ(w.render.shadows(), ShadowQuality::HardOnly);
    w.panel().saveButtonClicked();
    // The save writes the count as it stands. A stored 5 is read back as 1 at the next start,
    // which the test of stored values below covers.
    EXPECT_EQ(w.prefs->getInt("Shadow", -1), 5);
}

TEST_F(SettingsPanelTest, StoredQualityAndShadowAreReadBackAtStartAndTheSaveKeepsThem) {
    // -1: not stored; 99: a string where the number belongs.
    struct Case {
        // Because -1 marks an absent key here, a stored -1 can't be one of these cases; -3 and -4
        // stand for values below the range.
        int quality, shadow;
        int level;     // in use after the start
        bool chosen;   // the player's (else the window picks one for the machine)
        bool shadowOn; // in use after the start
        const char* error;
    } cases[] = {
        {-1, -1, 2, false, true, nullptr},
        {0, 0, 0, true, false, nullptr},
        {1, 1, 1, true, true, nullptr},
        {2, 0, 2, true, false, nullptr},
        {7, 1, 2, true, true, "prefs: \"Quality\" holds 7, outside 0 to 2; read as 2"},
        {-3, 5, 0, true, true, "prefs: \"Shadow\" holds 5, outside 0 to 1; read as 1"},
        {99, -4, 2, false, false, "prefs: \"Quality\" holds the string \"fast\""},
    };
    for (const Place& p : kPlaces)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ", quality " + std::to_string(c.quality) +
                         ", shadow " + std::to_string(c.shadow));
            SettingsWorld& w = fresh();
            if (c.quality == 99)
                w.prefs->setString("Quality", "fast");
            else if (c.quality != -1)
                w.prefs->setInt("Quality", c.quality);
            if (c.shadow != -1) w.prefs->setInt("Shadow", c.shadow);
            // Called before the scene is entered, so the render settings already hold the stored
            // choice when the panel starts. The result is false if no usable quality was found:
            // with the key absent, and with the string "fast".
            EXPECT_EQ(applyStoredGraphics(*w.prefs, w.render), c.chosen);
            EXPECT_EQ(w.render.qualityLevel(), c.level);
            EXPECT_EQ(w.render.qualityChosen(), c.chosen);
            EXPECT_EQ(w.render.shadows(),
                      c.shadowOn ? ShadowQuality::HardAndSoft : ShadowQuality::Off);
            // A row names one message only. In the row with -3 and 5 both values are out of range,
            // and just the shadow's line is looked for.
            if (c.error) {
                EXPECT_TRUE(Log::contains(c.error));
            }
            // The panel shows what is in use, and a save stores it as a valid value.
            enterPlace(w, p);
            openVolumes(w, p);
            static const char* const texts[] = {"LOW", "MEDIUM", "HIGH"};
            // Indexing by level is in range because the expected levels are already limited to 0
            // to 2.
            EXPECT_EQ(w.panel().qualityText->text, texts[c.level]);
            EXPECT_EQ(w.panel().shadowText->text, c.shadowOn ? "ON" : "OFF");
            w.panel().saveButtonClicked();
            // What is saved is the level in use, not the number read: 7 goes back as 2, -3 as 0,
            // and an absent or unreadable quality becomes a stored 2.
            EXPECT_EQ(w.prefs->getInt("Quality", -1), c.level);
            EXPECT_EQ(w.prefs->getInt("Shadow", -1), c.shadowOn ? 1 : 0);
        }
}

TEST_F(SettingsPanelTest, SoundToggleOffSilencesBothAndALaterSaveStoresMinusEighty) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        SettingsWorld& w = fresh();
        enterPlace(w, p);
        openVolumes(w, p);
        ASSERT_EQ(w.click("settingScript", "OnClickSoundOFF"), "");
        EXPECT_EQ(w.mixer("SoundVol"), -80);
        // The mission's drop still applies to silenced music: -80 - 15 = -95.
        EXPECT_EQ(w.mixer("MusicVol"), -80 - p.musicDrop);
        // The two buttons swap: the one just pressed hides and its opposite appears, so the player
        // always has the other action to press.
        EXPECT_FALSE(w.panel().soundOff->activeSelf());
        EXPECT_TRUE(w.panel().soundOn->activeSelf());
        EXPECT_EQ(w.prefs->getFloat("Sound"), -20) << "stored only on save";
        // Lets time pass so the save is tested on a state that has lasted, not on the frame of the
        // click.
        w.frames(30);
        ASSERT_EQ(w.click("settingScript", "saveButtonClicked"), "");
        EXPECT_EQ(w.prefs->getFloat("Sound"), -80);
        // In a mission the mixer reads -95 at this point, yet -80 is stored. If the drop got into
        // the store, the next start would subtract it again and the music would sink with each
        // save.
        EXPECT_EQ(w.prefs->getFloat("Music"), -80);
        EXPECT_EQ(w.panel().soundSlider->value, -80);
        EXPECT_EQ(w.panel().musicSlider->value, -80);
        EXPECT_EQ(w.mixer("MusicVol"), -80 - p.musicDrop);
        if (p.mission)
            w.openPauseSettings(); // the save went back to the general tab
        else
            w.openMenuPanel(true); // and in a menu it closed the panel
        // Switching on gives -20 even though the store now holds -80, so the volume does not come
        // from the saved value.
        ASSERT_EQ(w.click("settingScript", "OnClickSoundOn"), "");
        EXPECT_EQ(w.mixer("SoundVol"), -20);
        EXPECT_EQ(w.mixer("MusicVol"), -20 - p.musicDrop);
        EXPECT_TRUE(w.panel().soundOff->activeSelf());
        EXPECT_FALSE(w.panel().soundOn->activeSelf());
    }
}

TEST_F(SettingsPanelTest, SlidersMoveTheMixerAtOnceAndTheStoreOnlyOnSave) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        SettingsWorld& w = fresh();
        enterPlace(w, p);
        // setValue stands for a drag of the slider and needs no open page, so the panel is left
        // closed here.
        w.panel().soundSlider->setValue(-45);
        w.panel().musicSlider->setValue(-5);
        EXPECT_EQ(w.mixer("SoundVol"), -45);
        EXPECT_EQ(w.mixer("MusicVol"), -5 - p.musicDrop);
        // Still the -20 that the first start wrote.
        EXPECT_EQ(w.prefs->getFloat("Music"), -20);
        // Left without a save: the next start of a scene applies the stored volumes again.
        w.enter(p.mission ? "Mission" : "Menu");
        EXPECT_EQ(w.mixer("SoundVol"), -20);
        EXPECT_EQ(w.mixer("MusicVol"), -20 - p.musicDrop);
        // The second start put the volume back to -20, so the slider is moved again to give the
        // save something new to store.
        w.panel().musicSlider->setValue(-5);
        w.panel().SenstivitySlider->setValue(0.25f);
        w.panel().saveButtonClicked();
        EXPECT_EQ(w.prefs->getFloat("Music"), -5);
        EXPECT_EQ(w.prefs->getFloat("Senstivity"), 0.25f);
    }
}

TEST_F(SettingsPanelTest, LeftHandInAMenuChangesOnlyThePreviewsUntilSaved) {
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    w.openMenuPanel();
    ASSERT_EQ(w.click("settingScript", "LefthandBtn"), "");
    // All three previews are mirrored, whichever mode is active, so changing the mode later shows
    // the right hand at once.
    EXPECT_EQ(previewScale(w), glm::vec3(-1, 1, 1));
    EXPECT_EQ(w.panel().buttonControls->object().localScale(), glm::vec3(-1, 1, 1));
    EXPECT_EQ(w.panel().steeringControl->object().localScale(), glm::vec3(-1, 1, 1));
    EXPECT_TRUE(w.panel().FlipButtonHover->activeSelf());
    EXPECT_FALSE(w.prefs->hasKey("ControlLeftRight"));
    ASSERT_EQ(w.click("settingScript", "RightHandBtn"), "");
    EXPECT_EQ(previewScale(w), glm::vec3(1, 1, 1));
    EXPECT_FALSE(w.panel().FlipButtonHover->activeSelf());
    // Ends on left so that the save has a 1 to write. The key is still absent after three clicks,
    // which shows that choosing a hand in a menu does not store it.
    ASSERT_EQ(w.click("settingScript", "LefthandBtn"), "");
    EXPECT_FALSE(w.prefs->hasKey("ControlLeftRight"));
    ASSERT_EQ(w.click("settingScript", "saveButtonClicked"), "");
    EXPECT_EQ(w.prefs->getInt("ControlLeftRight", -1), 1);
    EXPECT_FALSE(w.object("Settings Panel").activeSelf()) << "save closes the panel";
}

TEST_F(SettingsPanelTest, LeftHandInAMissionSwitchesTheControlSetsAndStoresAtOnce) {
    SettingsWorld& w = fresh();
    w.writeMission();
    w.enter("Mission");
    w.openPauseSettings();
    ASSERT_EQ(w.click("settingScript", "LefthandBtn"), "");
    // No save was clicked: unlike in a menu, the choice is in the store as soon as the button is
    // pressed.
    EXPECT_EQ(w.prefs->getInt("ControlLeftRight", -1), 1);
    EXPECT_FALSE(w.object("Right Set").activeSelf());
    EXPECT_TRUE(w.object("Left Set").activeSelf());
    EXPECT_EQ(previewScale(w), glm::vec3(-1, 1, 1));
    // The switch rebinds the fields of this one component, so the same reference is used again
    // after going back to the right hand.
    MobileControls& c = kitControls(w);
    // Pointers to the fields, not copies of what they hold, paired with the control each must be
    // bound to in the left set.
    const std::pair<Ref<SceneObject>*, const char*> bound[] = {
        {&c.accelerateControl, "L2"}, {&c.handbrakeControl, "L3"},
        {&c.brakeControl, "L4"},      {&c.steerRightControl, "L5"},
        {&c.steerLeftControl, "L6"},  {&c.steeringWheelControl, "L11"}};
    for (auto& [ref, name] : bound) EXPECT_EQ((*ref)->name(), name);
    ASSERT_EQ(w.click("settingScript", "RightHandBtn"), "");
    // Going back writes 0 and does not remove the key; the fallback of -1 would show a missing
    // one.
    EXPECT_EQ(w.prefs->getInt("ControlLeftRight", -1), 0);
    EXPECT_TRUE(w.object("Right Set").activeSelf());
    EXPECT_FALSE(w.object("Left Set").activeSelf());
    EXPECT_EQ(c.steeringWheelControl->name(), "R11");
}

TEST_F(SettingsPanelTest, ArrowsApplyTheModeOfTheirPositionAndLightItsHighlight) {
    // Positions run touch, wheel, tilt from the left, so after a move the stored mode is 2 -
    // index: index 1 stores 1, index 2 stores 0, index 0 stores 2. The third Right stops at index
    // 2. The index starts at 0 even with tilt stored, so the first Right goes to the wheel.
    struct Case {
        std::vector<const char*> arrows;
        int index;
        MobileInput mode;
        const char* highlight;
        int stored; // "Controls" after a save
    } cases[] = {
        {{"Right"}, 1, MobileInput::SteeringWheel, "Steering Wheel Highlight", 1},
        {{"Right", "Right"}, 2, MobileInput::Gyroscope, "Tilt Highlight", 0},
        {{"Right", "Right", "Right"}, 2, MobileInput::Gyroscope, "Tilt Highlight", 0},
        {{"Right", "Left"}, 0, MobileInput::TouchButtons, "Touch Buttons Highlight", 2},
        // At the left end already: nothing moves and the stored tilt stays lit.
        {{"Left"}, 0, MobileInput::Gyroscope, "Tilt Highlight", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.arrows.size()) + " arrows to " + std::to_string(c.index));
        SettingsWorld& w = fresh();
        w.prefs->setInt("Controls", 0); // tilt stored and shown
        w.writeMenu();
        w.enter("Menu");
        w.openMenuPanel();
        // The first letter is enough to choose the operation, as the arrows are only "Right" and
        // "Left".
        for (const char* a : c.arrows)
            ASSERT_EQ(w.click("settingScript", a[0] == 'R' ? "OnClickRight" : "OnClickLeft"), "");
        EXPECT_EQ(w.panel().controlsIndex, c.index);
        EXPECT_EQ(w.kit.mode(), c.mode);
        EXPECT_EQ(activeHighlight(w), c.highlight);
        ASSERT_EQ(w.click("settingScript", "saveButtonClicked"), "");
        EXPECT_EQ(w.prefs->getInt("Controls", -1), c.stored);
    }
}

TEST_F(SettingsPanelTest, ChoosingAModeInAMissionRebindsTheKitAndMovesTheBrakeForTouch) {
    SettingsWorld& w = fresh();
    w.writeMission();
    w.enter("Mission");
    SceneObject& rightBrake = w.object("R4");
    SceneObject& leftBrake = w.object("L4");
    // Taken before any mode is chosen. writeMission places control i at (100 * i, 900, 0), so both
    // brakes start at (400, 900, 0), away from either touch position.
    const glm::vec3 rightHome = rightBrake.localPosition(), leftHome = leftBrake.localPosition();
    w.panel().buttonMode();
    EXPECT_EQ(w.kit.mode(), MobileInput::TouchButtons);
    EXPECT_EQ(w.panel().controlsCount, 2);
    EXPECT_EQ(rightBrake.localPosition(), glm::vec3(1500, 800, 0));
    // Changing hands in touch mode must move the brake of the newly used set as well, here to
    // touchBrakeLeft.
    w.panel().LefthandBtn();
    EXPECT_EQ(leftBrake.localPosition(), glm::vec3(300, 800, 0));
    w.panel().tiltMode();
    EXPECT_EQ(w.kit.mode(), MobileInput::Gyroscope);
    EXPECT_EQ(w.panel().controlsCount, 0);
    // Leaving touch mode brings the brake of the set in use back to where the scene put it.
    EXPECT_EQ(leftBrake.localPosition(), leftHome);
    w.panel().steeringMode();
    EXPECT_EQ(w.panel().controlsCount, 1);
    EXPECT_EQ(rightBrake.localPosition(), glm::vec3(1500, 800, 0))
        << "the set not in use is left as it was";
    // The right brake was still at its touch position. Taking up the right set again under the
    // wheel is what sends it home.
    w.panel().RightHandBtn();
    EXPECT_EQ(rightBrake.localPosition(), rightHome);
    EXPECT_FALSE(w.prefs->hasKey("Controls")) << "modes are stored only on save";
}

TEST_F(SettingsPanelTest, SaveStoresEveryValueOfThePanel) {
    SettingsWorld& w = fresh();
    w.writeMenu();
    w.enter("Menu");
    settingScript& s = w.panel();
    // The counts are written directly because the save reads them; the arrows and the toggle have
    // tests of their own.
    s.qualityCount = 0;
    s.shadowCount = 0;
    s.tiltMode();
    s.LefthandBtn();
    // The volumes are set past the sliders, so the slider checks at the end prove that they were
    // brought in line with the saved values.
    s.adjustSoundVolume(-33);
    s.adjustMusicVolume(-44);
    s.SenstivitySlider->setValue(0.9f);
    s.saveButtonClicked();
    EXPECT_EQ(w.prefs->getInt("Quality", -1), 0);
    EXPECT_EQ(w.prefs->getInt("Shadow", -1), 0);
    EXPECT_EQ(w.prefs->getInt("Controls", -1), 0);
    EXPECT_EQ(w.prefs->getInt("ControlLeftRight", -1), 1);
    EXPECT_EQ(w.prefs->getFloat("Sound"), -33);
    EXPECT_EQ(w.prefs->getFloat("Music"), -44);
    EXPECT_FLOAT_EQ(w.prefs->getFloat("Senstivity"), 0.9f);
    EXPECT_EQ(s.soundSlider->value, -33);
    EXPECT_EQ(s.musicSlider->value, -44);
}

TEST_F(SettingsPanelTest, PauseMenuTabsShowOnePageAndColourTheActiveHeaderGreen) {
    SettingsWorld& w = fresh();
    w.writeMission();
    w.enter("Mission");
    // The pause menu is inactive in the scene file, so its tabs need a frame after being shown
    // before their colours and pages can be checked.
    w.object("Pause Menu").setActive(true);
    w.frames(1);
    // The comparison is exact, so white has to be written with the 255s the tabs use and not with
    // 1s.
    const glm::vec4 green(0, 1, 0.2f, 1), white(255, 255, 255, 255);
    Label& general = w.object("General Tab").get<Label>();
    Label& settings = w.object("Settings Tab").get<Label>();
    // No tab has been clicked yet: the general page is the one the menu opens on.
    EXPECT_EQ(general.color, green);
    EXPECT_EQ(settings.color, white);
    EXPECT_TRUE(w.object("Pause General Page").activeSelf());
    EXPECT_FALSE(w.object("Pause Settings Page").activeSelf());
    ASSERT_EQ(w.click("settingGamePlay", "settingButton_Clicked"), "");
    EXPECT_FALSE(w.object("Pause General Page").activeSelf());
    EXPECT_TRUE(w.object("Pause Settings Page").activeSelf());
    EXPECT_EQ(general.color, white);
    EXPECT_EQ(settings.color, green);
    ASSERT_EQ(w.click("settingGamePlay", "generalButton_Clicked"), "");
    EXPECT_TRUE(w.object("Pause General Page").activeSelf());
    EXPECT_EQ(general.color, green);
    EXPECT_EQ(settings.color, white);
    EXPECT_EQ(settingGamePlay::instance.tryGet(), &w.object("Pause Tabs").get<settingGamePlay>());
    // Nearly stops the clock, so that a scale of 1 afterwards can only come from the save.
    w.world.setTimeScale(0.0001f);
    settingGamePlay::instance->SaveSettings_GamePlay();
    EXPECT_EQ(w.world.time().timeScale, 1);
}

} // namespace
} // namespace fl::test
