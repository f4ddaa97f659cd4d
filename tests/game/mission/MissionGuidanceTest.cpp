#include "game/mission/GamePlayManager.h"
#include "game/mission/HandOverPanel.h"
#include "game/mission/LevelRoute.h"
#include "game/mission/MiniMap.h"
#include "game/mission/UIManager.h"
#include "game/presentation/ArrowFollowTarget.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/UiSystem.h"
#include "platform/uidraw/AdLayout.h"
#include "platform/vehicle/Camera.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/MissionGame.h"
#include "tests/support/MissionRun.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

namespace fl {
namespace {

// The real mission, stepped frame by frame, from the moment the player takes the wheel.
class Guidance : public ::testing::Test, protected test::MissionGame {
  protected:
    Guidance() : MissionGame("guidance") {}
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
    }
    void run(double seconds) {
        const double end = now() + seconds;
        while (now() < end) step();
    }
    bool playerHasControl() { return HandOverPanel::playerHasControl(w()); }
    bool waitForControl() {
        return stepUntil([&] { return playerHasControl(); }, 60);
    }
    SceneObject& player() { return *w().findWithTag("Player"); }
    SceneObject* find(const std::string& name) {
        for (const auto& o : w().objects())
            if (o->name() == name && o->activeInHierarchy()) return o.get();
        return nullptr;
    }
};

// Where the segment from `from` to `to` first enters the unit cube [-0.5, 0.5]^3 under
// `boxToWorld`, as a fraction of the segment; > 1 when it misses.
float segmentEntersBox(glm::vec3 from, glm::vec3 to, const glm::mat4& boxToWorld) {
    const glm::mat4 inv = glm::inverse(boxToWorld);
    const glm::vec3 a = glm::vec3(inv * glm::vec4(from, 1)), b = glm::vec3(inv * glm::vec4(to, 1));
    const glm::vec3 d = b - a;
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
            if (a[k] < -0.5f || a[k] > 0.5f) return 2;
            continue;
        }
        float u = (-0.5f - a[k]) / d[k], v = (0.5f - a[k]) / d[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return 2;
    }
    return t0;
}

// The parts of the vehicle a ray can meet: every primitive it draws (roof gear, lights), and its
// body's box for the model.
std::vector<glm::mat4> vehicleBoxes(SceneObject& vehicle) {
    std::vector<glm::mat4> boxes;
    std::vector<SceneObject*> todo{&vehicle};
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        for (int i = 0; i < o->childCount(); ++i) todo.push_back(&o->child(i));
        if (const MeshRenderer* r = o->find<MeshRenderer>(); r && r->mesh.rfind("model:", 0) != 0)
            boxes.push_back(o->localToWorld() * glm::translate(glm::mat4(1), r->offset) *
                            glm::scale(glm::mat4(1), r->size));
    }
    if (const BoxCollider* body = vehicle.find<BoxCollider>())
        boxes.push_back(vehicle.localToWorld() * glm::translate(glm::mat4(1), body->center) *
                        glm::scale(glm::mat4(1), body->size));
    return boxes;
}

struct ArrowCase {
    int level, vehicle;
};

class ArrowInView : public Guidance, public ::testing::WithParamInterface<ArrowCase> {};

// Over the first seconds of the drive, through the bends the autopilot takes, the chase camera
// has the arrow inside its picture and nothing of the vehicle between them.
TEST_P(ArrowInView, TheChaseCameraSeesTheArrowOverTheVehicle) {
    const ArrowCase c = GetParam();
    enter(c.level, "at 0.5 drive on\n", c.vehicle);
    ASSERT_TRUE(waitForControl());
    int samples = 0;
    for (int k = 0; k < 16; ++k) {
        run(0.5);
        SCOPED_TRACE("at " + std::to_string(now()) + " s");
        const ArrowFollowTarget* arrow = ArrowFollowTarget::Instance.tryGet();
        const Camera* cam = Camera::main(w());
        ASSERT_TRUE(arrow && arrow->object().activeInHierarchy());
        ASSERT_TRUE(cam);
        const glm::vec3 at = arrow->object().position(), eye = cam->object().position();
        const glm::vec3 local = glm::inverse(cam->object().rotation()) * (at - eye);
        ASSERT_GT(local.z, 1.0f) << "the arrow is behind the camera";
        const float tv = std::tan(glm::radians(cam->fieldOfView) / 2), th = tv * 16 / 9;
        // Inside the picture with room for the arrow's size, not under the top banner's strip.
        EXPECT_LT(std::abs(local.x / local.z), th * 0.9f);
        EXPECT_LT(local.y / local.z, tv * 0.75f);
        EXPECT_GT(local.y / local.z, -tv * 0.9f);
        for (const glm::mat4& box : vehicleBoxes(player()))
            EXPECT_GT(segmentEntersBox(eye, at, box), 1.0f) << "the vehicle hides the arrow";
        ++samples;
    }
    EXPECT_EQ(samples, 16);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // a mission costs ten times more: the climbs of 13 and level 1
#else
constexpr bool kSanitized = false;
#endif

std::vector<ArrowCase> arrowCases() {
    std::vector<ArrowCase> v;
    for (int l = 1; l <= 20; ++l)
        if (!kSanitized || l == 1 || l == 13) v.push_back({l, 1});
    // The tallest (Heavy Rescue) and the longest with the most roof gear (Ladder Truck).
    for (int k : {4, 9}) v.push_back({1, k});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Levels, ArrowInView, ::testing::ValuesIn(arrowCases()),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Vehicle" +
                                    std::to_string(info.param.vehicle);
                         });

TEST_F(Guidance, TheMapAndTheReadoutsFollowTheDrive) {
    enter(2, "at 0.5 drive on\n");
    w().setOnScreen(true); // the map is kept only where someone sees it
    ASSERT_TRUE(waitForControl());
    step();
    MiniMap* map = nullptr;
    for (MiniMap* m : w().findComponents<MiniMap>())
        if (m->object().activeInHierarchy()) map = m;
    ASSERT_TRUE(map);
    const LevelRoute* route = LevelRoute::active(w());
    ASSERT_TRUE(route);
    const float atStart = map->metresLeft();
    EXPECT_NEAR(atStart, route->length(), 25) << "the whole road is still ahead";
    const Label& distance = map->distanceText->get<Label>();
    const Label& speed = map->speedText->get<Label>();
    EXPECT_EQ(distance.text, std::to_string(std::lround(atStart)) + " m");

    run(12);
    const float later = map->metresLeft();
    const float kmh = player().get<VehicleController>().speed();
    EXPECT_LT(later, atStart - 60) << "twelve seconds of driving bring the finish closer";
    EXPECT_EQ(distance.text, std::to_string(std::lround(later)) + " m");
    EXPECT_EQ(speed.text, std::to_string(std::lround(std::abs(kmh))) + " km/h");
    EXPECT_GT(kmh, 20);

    // The vehicle's marker sits on the map where the vehicle is and points where it heads; the
    // bright line starts there and ends at the finish.
    const Polyline& marker = map->playerMarker->get<Polyline>();
    const Polyline& left = map->leftLine->get<Polyline>();
    const Polyline& whole = map->routeLine->get<Polyline>();
    ASSERT_EQ(marker.points.size(), 3u);
    const glm::vec2 here = map->toMap(player().position());
    const glm::vec2 ahead = map->toMap(player().position() + player().forward() * 10.0f);
    const glm::vec2 tip = marker.points[0];
    EXPECT_LT(glm::length(tip - here), map->markerSize + 1);
    EXPECT_GT(glm::dot(glm::normalize(tip - here), glm::normalize(ahead - here)), 0.95f);
    ASSERT_GE(left.points.size(), 2u);
    EXPECT_LT(glm::length(left.points.front() - here), 4);
    EXPECT_EQ(left.points.back(), whole.points.back());
    EXPECT_LT(left.points.size(), whole.points.size());
    // All of it inside the map's frame.
    const glm::vec4 frame = map->object().get<Image>().screenRect();
    for (const glm::vec2 p : whole.points) {
        EXPECT_GE(p.x, frame.x);
        EXPECT_LE(p.x, frame.x + frame.z);
        EXPECT_GE(p.y, frame.y);
        EXPECT_LE(p.y, frame.y + frame.w);
    }
}

// The first second of full throttle from the hand-over gets every vehicle rolling: a light one,
// the heaviest and the longest.
TEST_F(Guidance, TheFirstSecondOfThrottleMovesTheVehicle) {
    for (int vehicle : {1, 3, 9}) {
        SCOPED_TRACE("vehicle " + std::to_string(vehicle));
        enter(2, "", vehicle);
        ASSERT_TRUE(waitForControl());
        const glm::vec3 from = player().position();
        w().get<Input>().pressKey(Key::Up);
        run(1.0);
        const VehicleController& c = player().get<VehicleController>();
        EXPECT_GT(c.speed(), 15) << "km/h after one second";
        EXPECT_GT(glm::length(player().position() - from), 2.0f) << "metres after one second";
        EXPECT_FLOAT_EQ(c.engineTorque, 1000);
    }
}

float alphaOf(SceneObject& o) {
    return o.get<Image>().renderAlpha();
}

TEST_F(Guidance, TheDescriptionGoesAtTheHandOverAndTheKeysShowOnce) {
    enter(1, "", 1, "keys"); // level 1: the intro with the call's description
    ASSERT_TRUE(stepUntil([&] { return find("Description") != nullptr; }, 30));
    SceneObject& description = *find("Description");
    SceneObject* hint = find("Key Hint");
    ASSERT_TRUE(hint);
    EXPECT_FALSE(playerHasControl());
    EXPECT_FLOAT_EQ(alphaOf(description), 1) << "shown while the player waits";
    EXPECT_FLOAT_EQ(alphaOf(*hint), 0) << "the keys wait for the hand-over";
    ASSERT_TRUE(waitForControl());
    const double handOver = now();
    run(1.0);
    EXPECT_FALSE(description.activeInHierarchy()) << "gone a second after the hand-over";
    EXPECT_FLOAT_EQ(alphaOf(*hint), 1);
    EXPECT_EQ(game->prefs().getInt("KeyHintShown"), 1);
    ASSERT_TRUE(stepUntil([&] { return !hint->activeInHierarchy(); }, handOver + 12));
    EXPECT_NEAR(now() - handOver, 10.6, 0.1) << "ten seconds, then the fade";

    // The next mission on the same save: the keys are not shown again.
    enter(2, "", 1, "keys");
    ASSERT_TRUE(waitForControl());
    run(1.0);
    EXPECT_EQ(find("Key Hint"), nullptr);
}

TEST_F(Guidance, EscapePausesAndResumesTheMission) {
    enter(2);
    ASSERT_TRUE(waitForControl());
    UIManager& hud = *UIManager::instance;
    auto escape = [&] {
        w().get<Input>().tapKey(Key::Escape);
        step();
        step();
    };
    escape();
    EXPECT_TRUE(hud.isPause);
    EXPECT_TRUE(hud.pauseMenu->activeSelf());
    const float held = hud.mytime;
    // The pause asks for an interstitial; with it closed the menu has the screen.
    for (int i = 0; i < 30; ++i) step();
    if (AdScreen* ads = AdLayout::screen(w())) ads->closeShownAd();
    step();
    // From the pause menu's settings page the key goes back to its general page first.
    ASSERT_EQ(w().get<UiSystem>().click("settingGamePlay", "settingButton_Clicked"), "");
    step();
    step();
    ASSERT_EQ(find("Pause General Page"), nullptr) << "the settings page is up";
    escape();
    EXPECT_NE(find("Pause General Page"), nullptr);
    EXPECT_TRUE(hud.isPause);
    w().get<Input>().tapKey(Key::Escape);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_FALSE(hud.isPause) << "the second press resumes";
    EXPECT_FALSE(hud.pauseMenu->activeSelf());
    EXPECT_NEAR(held - hud.mytime, 0.5f, 0.05f) << "the countdown runs again";
    EXPECT_FLOAT_EQ(w().time().timeScale, 1);
}

// The HUD's information and the map sit clear of the banners the mission shows and of the
// on-screen controls of either hand.
TEST(HudLayout, TheInformationIsClearOfTheBannersAndOfBothHandsControls) {
    const std::string scenes = std::string(FL_TEST_ASSETS) + "/scenes/";
    std::ifstream f(scenes + "game_play.json");
    const nlohmann::json scene = nlohmann::json::parse(f);
    // The scene's own objects and every level's.
    nlohmann::json objects = scene["objects"];
    for (const auto& c : scene["choices"]) {
        std::ifstream in(scenes + c["part"].get<std::string>());
        const nlohmann::json part = nlohmann::json::parse(in);
        for (const auto& o : part["objects"]) objects.push_back(o);
    }
    std::map<std::string, std::vector<glm::vec4>> rects;
    std::map<std::string, std::string> parents;
    for (const auto& o : objects) {
        parents[o["id"]] = o.value("parent", "");
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.contains("fields") && c["fields"].contains("rect")) {
                const auto& r = c["fields"]["rect"];
                rects[o["id"]].push_back({r[0], r[1], r[2], r[3]});
            }
    }
    auto overlap = [](glm::vec4 a, glm::vec4 b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    const std::vector<std::pair<std::string, glm::vec4>> banners = {
        {"top banner", AdLayout::bannerRect(AdSize::banner(), AdPosition::Top)},
        {"bottom banner", AdLayout::bannerRect(AdSize::smartBanner(), AdPosition::Bottom)}};
    std::vector<std::string> info = {
        "hudTop",          "timeLabel",  "levelLabel",    "coinPanel",  "hitsPanel", "hitsLabel",
        "hitsLeftCaption", "drivePanel", "distanceLabel", "speedLabel", "keyHint",   "resetButton"};
    for (int n = 1; n <= 20; ++n) info.push_back("level" + std::to_string(n) + "Map");
    for (const std::string& id : info) {
        ASSERT_TRUE(rects.count(id)) << id;
        for (const glm::vec4 r : rects[id]) {
            for (const auto& [name, b] : banners)
                EXPECT_FALSE(overlap(r, b)) << id << " under the " << name;
            for (const auto& [other, parent] : parents) {
                if (parent != "rightHandControls" && parent != "leftHandControls") continue;
                for (const glm::vec4 c : rects[other])
                    EXPECT_FALSE(overlap(r, c)) << id << " under " << other;
            }
        }
    }
    // The kit's controls of either hand are clear of the banner shown while driving (the others
    // come with the pause menu, which covers them).
    for (const auto& [other, parent] : parents) {
        if (parent != "rightHandControls" && parent != "leftHandControls") continue;
        for (const glm::vec4 c : rects[other])
            EXPECT_FALSE(overlap(c, banners[0].second)) << other << " under the top banner";
    }
    // With the controls on the left the steer buttons keep their order: left on the left.
    const float leftX = rects["leftHandControls6"].at(0).x,
                rightX = rects["leftHandControls5"].at(0).x;
    EXPECT_LT(leftX, rightX);
    EXPECT_LT(rects["rightHandControls6"].at(0).x, rects["rightHandControls5"].at(0).x);
}

// Keys held through the opening and station cutscenes do not drive the vehicle off; at the
// hand-over they do.
TEST_F(Guidance, KeysHeldInTheCutscenesWaitForTheHandOver) {
    enter(2);
    step();
    const glm::vec3 from = player().position();
    w().get<Input>().pressKey(Key::Up);
    ASSERT_TRUE(waitForControl());
    EXPECT_LT(glm::length(player().position() - from), 0.5f);
    run(1.0);
    EXPECT_GT(glm::length(player().position() - from), 2.0f);
}

} // namespace
} // namespace fl
