// The inspector and the overlay pass, headless: what the window shows (read back through ImGui's
// text capture, which opens every section), and what its controls do.
#include "platform/window/Inspector.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/prefs/PrefStore.h"
#include "platform/window/UiLayer.h"
#include "tests/platform/adnetworks/AdTestWorld.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/platform/uidraw/HeadlessImGui.h"

#include <imgui_internal.h>

namespace fl::uitest {
namespace {

// The inspector's text, every section opened: ImGui's text capture runs inside a window of its
// own (ending a window ends a capture), big enough that nothing is clipped away.
std::string capture(Inspector& inspector, const InspectorStats& stats) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1280, 100000});
    // ImGui hashes an id together with the current window's, so the sections can be marked open
    // only after this Begin, and contents() must draw in the same window to find them open.
    ImGui::Begin("Capture");
    // Sections are collapsing headers, which the capture does not open by itself.
    for (const char* section :
         {"Scene", "Selected object", "Preferences", "Log", "Frame", "Adverts"})
        ImGui::GetStateStorage()->SetInt(ImGui::GetID(section), 1);
    ImGui::LogToBuffer(12);
    inspector.contents(stats);
    // Copied before LogFinish, which empties ImGui's buffer.
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    return text;
}

class InspectorFixture : public UiFixture {
  protected:
    InspectorFixture() : inspector(*world) {
        // The inspector is already built when the store reaches the world, so it can't have picked
        // the store up in its constructor. The world gets a bare pointer; the fixture keeps
        // ownership.
        prefs = PrefStore::inMemory();
        world->provide<PrefStore>(prefs.get());
    }
    // Everything the inspector's window shows this frame, as text.
    std::string shown(const InspectorStats& stats = {}) {
        // Each pass overwrites the text, so what is returned comes from the second frame, when the
        // layout has settled.
        std::string text;
        for (int i = 0; i < 2; ++i) // tables and child windows lay out in their first frame
            imgui.frame([&] { text = capture(inspector, stats); });
        return text;
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    HeadlessImGui imgui;
    std::unique_ptr<PrefStore> prefs;
    Inspector inspector;
};

TEST_F(InspectorFixture, ShowsTheSceneTreeAndTheSelectedObjectsComponentsAndFields) {
    SceneObject& root = world->createObject("Garage Interface");
    Button& play = button("Play Button", {1460, 880, 400, 150}, &root);
    // The inspector is expected to print this binding as object, class, method and argument:
    // Probe.UiProbe.hit(3).
    play.onClick.push_back(bind(*probe, "hit", 3));
    Label& caption = play.object().add<Label>();
    caption.text = "PLAY";
    SceneObject& dialog = world->createObject("Unlock Dialog", &root);
    dialog.setActive(false);
    frames(1);

    // Nothing is selected yet, so the details part must show its prompt while the tree lists
    // active and inactive objects alike.
    std::string t = shown();
    for (const char* name : {"Garage Interface", "Play Button", "Unlock Dialog", "Probe"})
        EXPECT_TRUE(has(t, name)) << name;
    EXPECT_TRUE(has(t, "[ ]")); // the inactive dialog's flag
    EXPECT_TRUE(has(t, "[x]"));
    EXPECT_TRUE(has(t, "click an object"));

    inspector.select(&play.object());
    t = shown();
    for (const char* part : {"Button", "interactable", "blocksInput", "rect", "onClick (1)",
                             "Probe.UiProbe.hit(3)", "Label", "fontSize", "PLAY", "Image", "sprite",
                             "fillAmount", "position", "in hierarchy: yes"})
        EXPECT_TRUE(has(t, part)) << part;
    // The selection goes with its object.
    world->destroy(play.object());
    // After this, `play` and `caption` refer to a destroyed object, so the rest of the test asks
    // only the inspector.
    frames(1);
    EXPECT_EQ(inspector.selected(), nullptr);
    EXPECT_TRUE(has(shown(), "click an object"));
}

TEST_F(InspectorFixture, ShowsAndEditsThePreferenceStore) {
    prefs->setInt("TotalEarning", 5000);
    prefs->setFloat("Sound", -20);
    prefs->setString("PlayerName", "Ann");
    const std::string t = shown();
    for (const char* part : {"TotalEarning", "Sound", "PlayerName", "int", "float", "string"})
        EXPECT_TRUE(has(t, part)) << part;

    // `kind` picks the type to store: 0 is int, 1 float and 2 string. The text has to be a whole
    // value of that type: "12x" has a tail, an empty text is no float, and 99999999999 exceeds a
    // 32-bit int. An empty string is a valid string.
    struct Case {
        const char* key;
        int kind;
        const char* value;
        bool stored;
    } cases[] = {
        {"Coins", 0, "120", true},
        {"Speed", 1, "1.5", true},
        {"Name", 2, "Bob", true},
        {"Empty", 2, "", true},
        {"BadInt", 0, "12x", false},
        {"BadFloat", 1, "", false},
        {"TooBig", 0, "99999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Inspector::setPreference(*prefs, c.key, c.kind, c.value), c.stored);
        // Each key is new to the store, so its absence shows that refused input wrote nothing, not
        // even a default value.
        EXPECT_EQ(prefs->hasKey(c.key), c.stored);
    }
    EXPECT_EQ(prefs->getInt("Coins"), 120);
    EXPECT_FLOAT_EQ(prefs->getFloat("Speed"), 1.5f);
    EXPECT_EQ(prefs->getString("Name"), "Bob");
}

TEST_F(InspectorFixture, ShowsTheLogTailAndTheFrameFigures) {
    // With the error after them these make 251 entries, more than the log section is expected to
    // show.
    for (int i = 0; i < 250; ++i) Log::info("line " + std::to_string(i));
    Log::error("error: something broke");
    InspectorStats stats;
    stats.frameMs = 16.5f;
    stats.drawCalls = 123;
    stats.triangles = 45678;
    stats.width = 1280;
    stats.height = 720;
    const std::string t = shown(stats);
    EXPECT_TRUE(has(t, "something broke"));
    EXPECT_TRUE(has(t, "line 249"));
    EXPECT_FALSE(has(t, "line 10\n")); // older than the tail
    EXPECT_TRUE(has(t, "draw calls 123"));
    EXPECT_TRUE(has(t, "triangles 45678"));
    EXPECT_TRUE(has(t, "16.50 ms"));
    EXPECT_TRUE(has(t, "1280x720"));
}

TEST(InspectorAds, ClosesTheAdvertOnScreenAndFailsTheNextFillOfEitherNetwork) {
    adtest::AdWorld w(nlohmann::json::object(), 1, true, true);
    HeadlessImGui imgui;
    Inspector inspector(*w.world);
    // With no advert up there is nothing to close, and the call has to say so.
    EXPECT_FALSE(inspector.closeAdvert());
    int closes = 0;
    // The close callback needs the token that present() returns, yet is passed to that same call.
    // It therefore captures this variable by reference and reads it only when the advert is
    // closed, after the assignment.
    std::optional<uint64_t> token;
    token = w.screen->present({"main", "interstitial", "unit-7"}, {[&] {
                                                                       ++closes;
                                                                       w.screen->dismiss(*token);
                                                                   },
                                                                   {}});
    std::string text;
    for (int i = 0; i < 2; ++i) imgui.frame([&] { text = capture(inspector, {}); });
    EXPECT_NE(text.find("on screen: main network, interstitial unit-7"), std::string::npos);
    // Closing goes through the presenter's own callback, which counts the call and dismisses the
    // advert, so the presenter learns of it just as it would from a player's close.
    EXPECT_TRUE(inspector.closeAdvert());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(w.screen->fullScreenAdShowing());

    // The main network: one load fails as a no-fill, the next fills again.
    std::vector<bool> filled;
    // Each load is stepped to its answer before the next begins. A null `ad` means no fill, and
    // since only the callback appends, the two entries expected below also prove one answer for
    // each load.
    auto load = [&] {
        w.main->loadInterstitialAd("u", {},
                                   [&](auto ad, auto) { filled.push_back(ad != nullptr); });
        w.step(8);
    };
    ASSERT_TRUE(inspector.failNextFill("main"));
    load();
    load();
    EXPECT_EQ(filled, (std::vector<bool>{false, true}));
    // The second network likewise.
    w.second->init("key");
    w.step(8);
    // Armed after the steps that follow init and right before the load it is meant for. That load
    // leaves nothing ready; the next one succeeds without any reset.
    ASSERT_TRUE(inspector.failNextFill("second"));
    w.second->loadInterstitial();
    w.step(8);
    EXPECT_FALSE(w.second->isInterstitialReady());
    w.second->loadInterstitial();
    w.step(8);
    EXPECT_TRUE(w.second->isInterstitialReady());
    // A network name it doesn't know is refused, not silently accepted.
    EXPECT_FALSE(inspector.failNextFill("third"));
}

TEST(InspectorAds, AForcedFailureLeavesTheFillsAfterItAsTheSeedHasThem) {
    // Half the loads fill; which ones is the seed's business, and the forced failure takes
    // the place of one draw without shifting the others.
    const auto config =
        nlohmann::json::parse(R"({"second": {"formats": {"interstitial": {"fill": 0.5}}}})");
    // Runs twelve loads in a new world with the same seed and config each time, so the forced
    // failure is the only difference between two runs. The answers are recorded in the order of
    // their events.
    auto fills = [&](bool forceFirst) {
        adtest::AdWorld w(config, 7, false, true);
        Inspector inspector(*w.world);
        std::vector<bool> out;
        w.second->events.interstitial.ready.subscribe([&] { out.push_back(true); });
        w.second->events.interstitial.loadFailed.subscribe(
            [&](const AdError&) { out.push_back(false); });
        w.second->init("key");
        w.step(8);
        if (forceFirst) inspector.failNextFill("second");
        // The steps after each load let its answer arrive before the next load, so entry i of the
        // result belongs to load i.
        for (int i = 0; i < 12; ++i) {
            w.second->loadInterstitial();
            w.step(8);
        }
        return out;
    };
    const std::vector<bool> plain = fills(false), forced = fills(true);
    // The sizes are asserted first because the lines below index the lists and step past their
    // first entry, which an empty list doesn't have.
    ASSERT_EQ(plain.size(), 12u);
    ASSERT_EQ(forced.size(), 12u);
    EXPECT_FALSE(forced[0]);
    // The first load is left out, as its unforced outcome may be either. If the forced failure
    // used up no draw, each later result would move by one, and forced[1] would hold what plain[0]
    // has.
    EXPECT_EQ(std::vector<bool>(forced.begin() + 1, forced.end()),
              std::vector<bool>(plain.begin() + 1, plain.end()));
    EXPECT_NE(std::count(plain.begin(), plain.end(), true), 0); // the seed mixes both
    EXPECT_NE(std::count(plain.begin(), plain.end(), false), 0);
}

// A behaviour's overlay pass draws with ImGui calls, in windowed runs only.
class OverlayProbe : public Behaviour {
  public:
    // Counts the calls, so the test can tell a pass that never ran from one whose window didn't
    // reach the screen.
    int passes = 0;
    void onOverlay() override {
        ++passes;
        ImGui::Begin("Probe Overlay");
        ImGui::TextUnformatted("speed 42");
        ImGui::End();
    }
};

TEST_F(UiFixture, TheOverlayPassIsImGuiCallsInWindowedRunsOnly) {
    HeadlessImGui imgui;
    auto& probe = world->createObject("Overlay").add<OverlayProbe>();
    imgui.frame([&] { world->frame(kDt); });
    EXPECT_EQ(probe.passes, 0); // headless: no overlay pass
    EXPECT_EQ(ImGui::FindWindowByName("Probe Overlay"), nullptr);
    world->setWindowed(true);
    imgui.frame([&] { world->frame(kDt); }); // a new window shows from its second frame
    ImDrawData& data = imgui.frame([&] { world->frame(kDt); });
    // One pass for each of the two windowed frames, and none added by the headless frame before
    // them.
    EXPECT_EQ(probe.passes, 2);
    ImGuiWindow* w = ImGui::FindWindowByName("Probe Overlay");
    ASSERT_NE(w, nullptr);
    // A window can exist without being drawn, so its own draw list is looked for among those of
    // the finished frame, and it must hold vertices.
    bool listed = false;
    for (int i = 0; i < data.CmdListsCount; ++i)
        listed |= data.CmdLists[i] == w->DrawList && w->DrawList->VtxBuffer.Size > 0;
    EXPECT_TRUE(listed);
}

} // namespace
} // namespace fl::uitest

namespace fl::uitest {
namespace {

TEST_F(UiFixture, TheUiLayerPaintsTheCanvasAndShowsTheInspectorOnF1) {
    HeadlessImGui imgui;
    UiLayer layer(*world, FL_TEST_ASSETS);
    ASSERT_TRUE(layer.assets().spritesLoaded());
    button("Play", {100, 100, 300, 100}).object().get<Image>().sprite = "button";
    // One frame in the order the layer needs: beginFrame with the window's size, then the world's
    // step, then draw, which paints the canvas and the inspector over what the step has left.
    auto frame = [&] {
        return &imgui.frame([&] {
            layer.beginFrame(1280, 720);
            world->frame(kDt);
            layer.draw({});
        });
    };
    frame();
    // The canvas is painted into ImGui's background list, behind its windows, so vertices there
    // show that the button was drawn.
    EXPECT_GT(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0);
    EXPECT_EQ(ImGui::FindWindowByName("Inspector"), nullptr);
    SDL_Event f1{};
    f1.type = SDL_KEYDOWN;
    f1.key.keysym.scancode = SDL_SCANCODE_F1;
    EXPECT_TRUE(layer.handle(f1));
    // Two frames, since a new ImGui window isn't shown in its first.
    frame();
    frame();
    ImGuiWindow* w = ImGui::FindWindowByName("Inspector");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Active);
    EXPECT_GT(w->DrawList->VtxBuffer.Size, 0);
    // The same key-down event again acts as a toggle; no key-up is needed in between.
    layer.handle(f1); // and away again
    frame();
    // ImGui keeps its record of a window that is no longer submitted, so `w` stays valid and
    // looking it up by name would still find it. Active is what tells that it has gone.
    EXPECT_FALSE(w->Active);
}

} // namespace
} // namespace fl::uitest
