// The widgets drawn through ImGui draw lists, headless: where the quads land, in what order,
// what is left out, and what a missing sprite, atlas or font looks like.
#include "HeadlessImGui.h"
#include "platform/adnetworks/AdScreen.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/uidraw/AdLayout.h"
#include "tests/platform/adnetworks/AdTestWorld.h"
#include "tests/platform/ui/UiFixture.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace fl::uitest {
namespace {

namespace fs = std::filesystem;

// Joins the fixture's world to a headless ImGui. The UiFixture base is built first and clears the
// log, and only then does imgui load the assets, so errors from loading are still in the log when
// a test body starts.
class Painter : public UiFixture {
  protected:
    explicit Painter(const fs::path& sprites = fs::path(FL_TEST_ASSETS) / "sprites",
                     const fs::path& font = UiAssets::kDefaultFont)
        : imgui(sprites, font), painter(imgui.assets) {}

    // One frame painting the world into the background list; that list.
    const ImDrawList& paint() {
        // The painting has to happen inside the frame, between NewFrame and Render. ImGui owns the
        // draw data and reuses it, so a later paint() overwrites what an earlier one returned:
        // copy a size or colour before painting again.
        ImDrawData& data =
            imgui.frame([&] { painter.paint(*world, ImGui::GetBackgroundDrawList(), imgui.view); });
        last = &data;
        // ImGui clears this list when a new frame first asks for it. No new frame has begun since
        // Render, so this is the list just painted.
        return *ImGui::GetBackgroundDrawList();
    }
    // The colour doubles as the image's identity: tests find an image in the draw list by the
    // colour of its vertices, so give images that must be told apart different colours.
    Image& plain(const std::string& name, glm::vec4 rect, glm::vec4 colour,
                 SceneObject* parent = nullptr) {
        Image& i = element<Image>(name, rect, parent);
        i.color = colour;
        return i;
    }
    ImU32 u32(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
    // Vertices are appended in drawing order, so a lower index means drawn earlier and therefore
    // underneath. The result is -1 when nothing of that colour was drawn.
    static int firstVertexOf(const ImDrawList& l, ImU32 colour) {
        for (int i = 0; i < l.VtxBuffer.Size; ++i)
            if (l.VtxBuffer[i].col == colour) return i;
        return -1;
    }

    // Must stay above painter: members are built in the order of declaration, and painter is
    // constructed from imgui.assets.
    HeadlessImGui imgui;
    UiPainter painter;
    ImDrawData* last = nullptr;
};

TEST_F(Painter, AButtonsNineSliceQuadsCoverItsRectInAnyWindow) {
    Button& b = button("Play", {700, 800, 520, 160});
    b.object().get<Image>().sprite = "button";
    ASSERT_NE(imgui.assets.sprite("button"), nullptr);
    // Without a border there would be nothing to slice, and the count of nine quads below would
    // not apply.
    ASSERT_GT(imgui.assets.sprite("button")->border, 0);
    struct Case {
        float w, h;
    } windows[] = {{1280, 720}, {1920, 1080}, {1000, 1000}, {2560, 1080}};
    for (const Case& c : windows) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        imgui.setDisplay(c.w, c.h);
        const ImDrawList& l = paint();
        // The corners x0, y0, x1, y1 in window pixels. In the 1000 x 1000 window the scale is 1000
        // / 1920 and the canvas starts 218.75 down, so the left edge goes from 700 to about 364.6
        // and the top from 800 to 218.75 + 416.67, about 635.4.
        const glm::vec4 want = imgui.view.toWindowRect(b.screenRect());
        const DrawnBox box = boxOf(l);
        EXPECT_EQ(box.vertices, 9 * 4); // nine quads, nothing else
        EXPECT_NEAR(box.min.x, want.x, 0.01);
        EXPECT_NEAR(box.min.y, want.y, 0.01);
        EXPECT_NEAR(box.max.x, want.z, 0.01);
        EXPECT_NEAR(box.max.y, want.w, 0.01);
        // Clipped to the canvas, so the bars stay clear.
        const glm::vec4 canvas = imgui.view.canvasInWindow();
        for (const ImDrawCmd& cmd : l.CmdBuffer) {
            // ImGui may leave a command without elements at the end of a list; it draws nothing,
            // so its clip rect does not matter.
            if (cmd.ElemCount == 0) continue;
            EXPECT_NEAR(cmd.ClipRect.x, canvas.x, 0.01);
            EXPECT_NEAR(cmd.ClipRect.y, canvas.y, 0.01);
            EXPECT_NEAR(cmd.ClipRect.z, canvas.z, 0.01);
            EXPECT_NEAR(cmd.ClipRect.w, canvas.w, 0.01);
        }
        // It reaches ImGui's draw data as one draw of the atlas texture.
        EXPECT_GE(last->TotalVtxCount, 36);
        int draws = 0;
        // A change of texture or clip rect starts a new command, so a single one with elements
        // means the nine quads went out as one batch.
        for (const ImDrawCmd& cmd : l.CmdBuffer) draws += cmd.ElemCount > 0;
        EXPECT_EQ(draws, 1);
    }
}

TEST_F(Painter, DrawsInTheHitTestsStackingOrderAndLeavesOutWhatCannotBeHit) {
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    Image& under = plain("Under", {100, 100, 400, 400}, red);
    Image& over = plain("Over", {300, 300, 400, 400}, blue, &under.object()); // a child: on top
    Image& later = plain("Later", {600, 600, 200, 200}, green); // a later root: on top of both
    // The first point lies in both Under and Over, the second in both Over and Later, so each hit
    // test has to choose between two candidates.
    const glm::vec2 overlap{350, 350}, overlap2{650, 650};

    // Paints afresh on each call and gives the first vertex of Under, Over and Later, in that
    // order, to compare with what the hit test says.
    auto order = [&] {
        const ImDrawList& l = paint();
        return std::vector<int>{firstVertexOf(l, u32(red)), firstVertexOf(l, u32(blue)),
                                firstVertexOf(l, u32(green))};
    };
    std::vector<int> o = order();
    ASSERT_TRUE(o[0] >= 0 && o[1] >= 0 && o[2] >= 0);
    EXPECT_LT(o[0], o[1]);
    EXPECT_LT(o[1], o[2]);
    EXPECT_EQ(hitName(overlap), "Over");
    EXPECT_EQ(hitName(overlap2), "Later");

    struct Case {
        const char* what;
        std::function<void()> hide, show;
    } cases[] = {
        {"inactive object", [&] { over.object().setActive(false); },
         [&] { over.object().setActive(true); }},
        {"inactive parent", [&] { under.object().setActive(false); },
         [&] { under.object().setActive(true); }},
        {"disabled element", [&] { over.enabled = false; }, [&] { over.enabled = true; }},
    };
    // Each case undoes its own change at the end, so the next one starts from the full screen
    // again. Hiding the parent must take the child with it, though the child's own state is
    // untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hide();
        o = order();
        EXPECT_EQ(o[1], -1);                 // not drawn ...
        EXPECT_NE(hitName(overlap), "Over"); // ... and not hit
        c.show();
    }
    // Destroyed: neither drawn nor hit.
    world->destroy(later.object());
    // Destruction takes effect at the end of a frame. After it the reference later is dead, so the
    // checks below go by colour and by point.
    frames(1);
    EXPECT_EQ(order()[2], -1);
    EXPECT_EQ(hitName(overlap2), "Over");
}

TEST_F(Painter, ImagesShowTheirColourAlphaFillAndTurn) {
    Image& i = plain("Bar", {200, 200, 800, 100}, {1, 0.5f, 0, 0.5f});
    i.setRenderAlpha(0.5f);
    const ImDrawList& l = paint();
    // One plain quad and nothing else, which is why vertex 0 can stand for the whole image below.
    ASSERT_EQ(l.VtxBuffer.Size, 4);
    const ImVec4 c = ImGui::ColorConvertU32ToFloat4(l.VtxBuffer[0].col);
    EXPECT_NEAR(c.x, 1, 0.01);
    EXPECT_NEAR(c.y, 0.5, 0.01);
    EXPECT_NEAR(c.w, 0.25, 0.01); // colour alpha times the cross-fade's

    // Half filled: clipped to its left half.
    i.setFillAmount(0.5f);
    const ImDrawList& half = paint();
    // Filling is checked through the clip rect, since the quad itself may keep its full size. At
    // 1280 x 720 the scale is 2/3, so the bar runs from 133.33 to 666.67 and a half fill has to be
    // clipped at 400.
    const glm::vec4 r = imgui.view.toWindowRect(i.screenRect());
    bool clippedToHalf = false;
    for (const ImDrawCmd& cmd : half.CmdBuffer)
        if (cmd.ElemCount > 0 && std::abs(cmd.ClipRect.z - (r.x + (r.z - r.x) * 0.5f)) < 0.01)
            clippedToHalf = true;
    EXPECT_TRUE(clippedToHalf);
    i.setFillAmount(0);
    // An empty bar, like the fully transparent one below, must add no vertices at all, not merely
    // invisible ones.
    EXPECT_EQ(paint().VtxBuffer.Size, 0);
    i.setFillAmount(1);
    i.setAlpha(0);
    EXPECT_EQ(paint().VtxBuffer.Size, 0);

    // Turned a quarter (the steering wheel's roll): a quarter turn of a wide rect is tall.
    i.setAlpha(1);
    i.object().setLocalEulerAngles({0, 0, -90});
    // The rect is 533.3 by 66.7 pixels in this window; turned, the box must be about 66.7 wide and
    // 533.3 tall.
    const DrawnBox turned = boxOf(paint());
    // (plus the anti-aliased fringe of a filled shape, one pixel)
    EXPECT_NEAR(turned.max.x - turned.min.x, (r.w - r.y), 1.05);
    EXPECT_NEAR(turned.max.y - turned.min.y, (r.z - r.x), 1.05);
}

TEST_F(Painter, LabelsAreDrawnInsideTheirRectWithClampedColour) {
    Label& l = element<Label>("Title", {600, 100, 720, 120});
    l.text = "FIRELANE";
    l.fontSize = 80;
    l.color = {255, 255, 255, 255}; // as scene data may give it: opaque white
    const ImDrawList& list = paint();
    // At least 32 vertices: eight letters with four each.
    ASSERT_GT(list.VtxBuffer.Size, 8 * 4 - 1);
    // Each vertex must be exactly opaque white, so the components of 255 have to be limited to 1
    // before they are packed into bytes.
    EXPECT_EQ(countColour(list, IM_COL32_WHITE), list.VtxBuffer.Size);
    const glm::vec4 r = imgui.view.toWindowRect(l.screenRect());
    const DrawnBox box = boxOf(list);
    EXPECT_GE(box.min.x, r.x);
    EXPECT_LE(box.max.x, r.z);
    // Too long for the rect: it shrinks to fit rather than spilling over.
    l.text = "A MUCH LONGER TITLE THAN THE RECT CAN HOLD AT THIS SIZE";
    const DrawnBox shrunk = boxOf(paint());
    // ImGui snaps the pen down to a whole pixel, and the fitted text starts at the rect's edge
    // give or take float rounding: the box may start up to a pixel to the left, plus the first
    // glyph's bearing (a tenth of one here).
    EXPECT_GE(shrunk.min.x, r.x - 1.5f);
    EXPECT_LE(shrunk.max.x, r.z + 0.5f);
    // The lower bound keeps the shrinking honest: text made far too small would pass the two edge
    // checks above, and so must be caught here.
    EXPECT_GT(shrunk.max.x - shrunk.min.x, (r.z - r.x) * 0.9f) << "fitted to the rect's width";
}

TEST_F(Painter, ControlsShowTheirState) {
    // A button that cannot be pressed is drawn darker than one that can.
    Button& b = button("Buy", {100, 100, 300, 100});
    b.object().get<Image>().sprite = "";
    // Copied as a number, because the next paint rewrites the list it comes from.
    const ImU32 live = paint().VtxBuffer[0].col;
    b.setInteractable(false);
    const ImU32 dead = paint().VtxBuffer[0].col;
    EXPECT_LT(ImGui::ColorConvertU32ToFloat4(dead).x, ImGui::ColorConvertU32ToFloat4(live).x);
    // Taken off the screen so that the lists below hold the slider alone.
    b.object().setActive(false);

    // A slider: its image is the track, the value's part drawn over it, a handle when it can be
    // dragged.
    Image& track = element<Image>("Volume", {400, 500, 800, 40}); // the image comes first
    track.sprite = "slider";
    Slider& s = track.object().add<Slider>();
    s.rect = track.rect;
    s.setValue(0.25f);
    const ImDrawList& l = paint();
    const glm::vec4 r = imgui.view.toWindowRect(s.screenRect());
    // The track runs from 266.67 to 800 in the window, so a quarter of it ends at 266.67 + 133.33
    // = 400. As with a filled image, the value's part is recognised by the right edge of its clip
    // rect.
    const float at = r.x + (r.z - r.x) * 0.25f;
    bool valueClip = false;
    for (const ImDrawCmd& cmd : l.CmdBuffer)
        valueClip |= cmd.ElemCount > 0 && std::abs(cmd.ClipRect.z - at) < 0.01;
    EXPECT_TRUE(valueClip);
    const int withHandle = l.VtxBuffer.Size;
    s.setInteractable(false);
    // A slider that cannot be dragged loses its handle, so fewer vertices are left than in the
    // count saved before.
    EXPECT_LT(paint().VtxBuffer.Size, withHandle);
}

TEST_F(Painter, AMissingSpriteIsAMagentaPlaceholderReportedOnce) {
    Image& i = plain("Odd", {100, 100, 200, 200}, {1, 1, 1, 1});
    i.sprite = "no_such_sprite";
    EXPECT_EQ(countColour(paint(), UiPainter::kPlaceholder), 4);
    EXPECT_EQ(painter.placeholders(), 1);
    // The second paint meets the same missing name again; the log must still hold one report, not
    // one per frame.
    paint();
    int reports = 0;
    for (const auto& line : Log::lines())
        reports += line.find("no_such_sprite") != std::string::npos && line.rfind("error:", 0) == 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(Painter, EverySpriteTheShippedScenesNameIsInTheAtlas) {
    std::set<std::string> names;
    // Walks a scene file of any shape and collects the sprite names. The key travels down with the
    // value, and the elements of an array inherit the array's key, so strings in a list under
    // "idleSprites" count as well. It is a std::function because the lambda has to call itself.
    std::function<void(const test::Json&, const std::string&)> walk = [&](const test::Json& j,
                                                                          const std::string& key) {
        if (j.is_object()) {
            for (auto& [k, v] : j.items()) walk(v, k);
        } else if (j.is_array()) {
            for (auto& v : j.elements()) walk(v, key);
        } else if (j.is_string() && !j.get<std::string>().empty()) {
            std::string lower = key;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
            // Either the key is exactly "sprite" or it contains "sprites", in any case of letters.
            // A key such as "spriteCount" matches neither.
            if (lower == "sprite" || lower.find("sprites") != std::string::npos)
                names.insert(j.get<std::string>());
        }
    };
    for (auto& f : fs::recursive_directory_iterator(fs::path(FL_TEST_ASSETS) / "scenes")) {
        if (f.path().extension() != ".json") continue;
        walk(test::Json::parseFile(f.path()), "");
    }
    // Keeps the test from passing on nothing: if the walk stopped recognising the keys, the loop
    // below would have no names to check.
    ASSERT_GT(names.size(), 30u);
    for (const std::string& n : names) EXPECT_NE(imgui.assets.sprite(n), nullptr) << n;
}

// --- Bad files: one error naming the file, placeholders, and the game goes on.

struct BadAssets {
    // The folder lives as long as this object, so it must outlast whatever loads from it.
    test::TempDir dir{"badassets"};
    fs::path sprites() const { return dir.path() / "sprites"; }
};

// The order of the bases matters: BadAssets is built first, so its folder exists by the time
// sprites() is passed to Painter's constructor. Swapped, the path would be read from an object not
// yet built.
class MissingAtlas : public BadAssets, public Painter {
  protected:
    // Nothing here creates the "sprites" folder or puts an index into it, so the load finds no
    // atlas.json.
    MissingAtlas() : Painter(BadAssets::sprites()) {}
};

TEST_F(MissingAtlas, IsOneErrorAndEverySpriteAPlaceholder) {
    // Counts what loading logged while the fixture was being built, before a single frame was
    // painted.
    int errors = 0;
    for (const auto& line : Log::lines())
        if (line.rfind("error:", 0) == 0) {
            ++errors;
            EXPECT_NE(line.find("atlas.json"), std::string::npos) << line;
        }
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(imgui.assets.spritesLoaded());
    Button& b = button("Play", {100, 100, 300, 100});
    b.object().get<Image>().sprite = "button";
    // The button sprite would take nine quads; its placeholder is one.
    EXPECT_EQ(countColour(paint(), UiPainter::kPlaceholder), 4);
    // Still working: the button clicks.
    int clicks = 0;
    b.onClick.push_back(bind(*probe, "poke"));
    tapAt(b.center());
    clicks = static_cast<int>(probe->calls.size());
    EXPECT_EQ(clicks, 1);
    paint();
    // Counts the whole log again rather than only new lines, so the answer is still the single
    // error from loading.
    errors = 0;
    for (const auto& line : Log::lines()) errors += line.rfind("error:", 0) == 0;
    EXPECT_EQ(errors, 1); // nothing more per frame
}

TEST(BadUiFiles, ABrokenImageOrIndexOrFontIsNamedAndReplaced) {
    Log::setQuiet(true);
    struct Case {
        const char* what;
        std::string json;
        std::string png;
        bool goodFont;
        // The file that the one error has to name. In the first case the index is valid and the
        // picture fails, so it is atlas.png; in the next three the index itself is refused.
        const char* named;
    } cases[] = {
        {"garbage image",
         R"({"image":"atlas.png","width":4,"height":4,"sprites":{"a":{"x":0,"y":0,"w":2,"h":2}}})",
         "not a png at all", true, "atlas.png"},
        {"broken index", "{\"image\": ", "", true, "atlas.json"},
        {"image outside the folder", R"({"image":"../x.png","sprites":{}})", "", true,
         "atlas.json"},
        {"sprite with no area",
         R"({"image":"atlas.png","sprites":{"a":{"x":0,"y":0,"w":0,"h":2}}})", "", true,
         "atlas.json"},
        {"font that is not a font", "", "", false, "font.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since the check below expects exactly one error in the whole log.
        Log::clear();
        // Declared before imgui, so at the end of each round the ImGui context goes first and the
        // folder after it.
        test::TempDir tmp("badui");
        const fs::path dir = tmp.path();
        fs::create_directories(dir / "sprites");
        fs::path font = UiAssets::kDefaultFont;
        // The temporary stream closes at the end of its statement, so the file is complete on disk
        // before the assets are loaded.
        if (!c.json.empty()) std::ofstream(dir / "sprites" / "atlas.json") << c.json;
        if (!c.png.empty()) std::ofstream(dir / "sprites" / "atlas.png") << c.png;
        if (!c.goodFont) {
            font = dir / "font.ttf";
            std::ofstream(font) << "this is no TrueType font, just some text of decent length";
            // The shipped sprites are copied in to make the font the only bad file; otherwise a
            // missing atlas would add an error of its own.
            fs::copy(fs::path(FL_TEST_ASSETS) / "sprites", dir / "sprites",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        HeadlessImGui imgui(dir / "sprites", font);
        int errors = 0;
        for (const auto& line : Log::lines())
            if (line.rfind("error:", 0) == 0) {
                ++errors;
                EXPECT_NE(line.find(c.named), std::string::npos) << line;
            }
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(imgui.assets.fontLoaded(), c.goodFont);
        EXPECT_NE(imgui.assets.labelFont(), nullptr); // the built-in font stands in
        // Text still comes out.
        ImDrawData& data = imgui.frame([&] {
            // Uses the label font explicitly, so this exercises the font the assets chose, whether
            // loaded or built in.
            ImGui::GetBackgroundDrawList()->AddText(imgui.assets.labelFont(), 30, {10, 10},
                                                    IM_COL32_WHITE, "Hello");
        });
        EXPECT_GT(data.TotalVtxCount, 0);
    }
}

// --- Adverts.

class AdPainter : public Painter {
  protected:
    // The members have their initial values before this body runs, so screen already exists and
    // can be shared with the network. The world owns the network; second only points to it.
    AdPainter() {
        second = &world->add(std::make_unique<SecondAdNetwork>(screen, AdNetworkConfig(), 1));
    }
    std::shared_ptr<AdScreen> screen = std::make_shared<AdScreen>();
    SecondAdNetwork* second = nullptr;
};

TEST_F(AdPainter, AFullScreenAdvertCoversTheCanvasWithItsCloseControl) {
    Button& b = button("Under", {100, 100, 300, 100});
    b.object().get<Image>().sprite = "";
    // The advert is painted after the widgets, so its vertices start at this index and the checks
    // below can look at them alone.
    const int bare = paint().VtxBuffer.Size;
    ASSERT_TRUE(screen->present({"main", "interstitial", "unit-1"}, {}));
    const ImDrawList& l = paint();
    EXPECT_GT(l.VtxBuffer.Size, bare + 100);
    const glm::vec4 canvas = imgui.view.canvasInWindow();
    expectCovers(boxOf(l, bare), canvas);
    // The close control is drawn where the input bridge takes its press.
    const glm::vec4 close = imgui.view.toWindowRect(AdLayout::kClose);
    bool drawnThere = false;
    for (int i = bare; i < l.VtxBuffer.Size; ++i) {
        const ImVec2 p = l.VtxBuffer[i].pos;
        // One vertex of the control's light colour inside the rect is enough; the exact shape is
        // left open.
        drawnThere |= l.VtxBuffer[i].col == IM_COL32(245, 245, 250, 255) && p.x >= close.x &&
                      p.x <= close.z && p.y >= close.y && p.y <= close.w;
    }
    EXPECT_TRUE(drawnThere);
}

TEST(AdLayoutTest, BannersSitAtTheirPlaceAndSize) {
    const float dp = AdLayout::kPixelsPerDp;
    struct Case {
        AdSize size;
        AdPosition at;
        // Used by the Custom row alone, where they count in dp from the top left corner: 10 and 20
        // become 10 * dp and 20 * dp in canvas pixels.
        int x, y;
        glm::vec4 rect;
    } cases[] = {
        {AdSize::banner(),
         AdPosition::Bottom,
         0,
         0,
         {(1920 - 320 * dp) / 2, 1080 - 50 * dp, 320 * dp, 50 * dp}},
        {AdSize::banner(), AdPosition::Top, 0, 0, {(1920 - 320 * dp) / 2, 0, 320 * dp, 50 * dp}},
        {AdSize::smartBanner(), AdPosition::Bottom, 0, 0, {0, 1080 - 50 * dp, 1920, 50 * dp}},
        {AdSize::mediumRectangle(),
         AdPosition::TopRight,
         0,
         0,
         {1920 - 300 * dp, 0, 300 * dp, 250 * dp}},
        {AdSize::mediumRectangle(),
         AdPosition::BottomLeft,
         0,
         0,
         {0, 1080 - 250 * dp, 300 * dp, 250 * dp}},
        {AdSize::banner(),
         AdPosition::Center,
         0,
         0,
         {(1920 - 320 * dp) / 2, (1080 - 50 * dp) / 2, 320 * dp, 50 * dp}},
        {AdSize::banner(), AdPosition::Custom, 10, 20, {10 * dp, 20 * dp, 320 * dp, 50 * dp}},
    };
    // The canvas is 1920 x 1080 whatever the window. A fixed banner is centred with (1920 - 320 *
    // dp) / 2, while a smart one takes the full 1920 and only its height follows dp.
    for (const Case& c : cases) {
        SCOPED_TRACE(adPositionName(c.at));
        const glm::vec4 r = AdLayout::bannerRect(c.size, c.at, c.x, c.y);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k], c.rect[k], 0.01) << k;
    }
}

TEST_F(AdPainter, TheSecondNetworksBannerIsDrawnAtItsPlace) {
    second->init("key");
    // No world frame runs in this test: the network's clock is moved by hand, first to let init
    // finish and then the load.
    second->advanceTo(10);
    second->loadBanner(SecondBannerSize::Smart, SecondBannerPosition::Top);
    second->advanceTo(20);
    ASSERT_TRUE(second->bannerVisible());
    const auto banners = AdLayout::banners(*world);
    ASSERT_EQ(banners.size(), 1u);
    const glm::vec4 want = imgui.view.toWindowRect(banners[0].rect);
    EXPECT_NEAR(banners[0].rect.z, 1920, 0.01);
    // The banner is the only thing to draw, so the box of the whole list is the banner's. Its
    // outline may spill over by a pixel, hence the tolerant check.
    expectCovers(boxOf(paint()), want);
}

// The painter fills the banners into last frame's list and strings: whatever the list held, it
// comes out as a fresh one would, as banners come and go.
TEST(AdLayoutTest, AReusedListComesOutAsAFreshOne) {
    adtest::AdWorld w(nlohmann::json::object(), 1, true, true);
    auto longUnit = w.main->createBannerView("a-unit-id-too-long-to-sit-in-a-short-string",
                                             AdSize::banner(), AdPosition::Top);
    auto shortUnit = w.main->createBannerView("u2", AdSize::mediumRectangle(), 10, 20);
    longUnit->load({});
    shortUnit->load({});
    w.second->init("key");
    w.step(8);
    w.second->loadBanner(SecondBannerSize::Large, SecondBannerPosition::Top);
    w.step(8);
    // Kept across all the steps, so each one starts from what the one before left in it.
    AdLayout::Reused reuse;
    // What a stale list might hold: more banners than are shown, views of their own.
    reuse.list.resize(5, {{1, 2, 3, 4}, "stale", std::string(60, 'x'), longUnit});
    // The steps build on each other: each change removes one banner from those still shown, so the
    // labels are right only in this order.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> labels;
    } steps[] = {
        {"all three",
         [] {},
         {"Ad - main network banner a-unit-id-too-long-to-sit-in-a-short-string",
          "Ad - main network banner u2", "Ad - second network banner"}},
        {"the long one gone",
         [&] { longUnit->destroy(); },
         {"Ad - main network banner u2", "Ad - second network banner"}},
        {"the second network's gone",
         [&] { w.second->destroyBanner(); },
         {"Ad - main network banner u2"}},
        {"none", [&] { shortUnit->destroy(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        w.step(2);
        // Built from nothing, as the reference that the reused list has to match field by field.
        const auto fresh = AdLayout::banners(*w.world);
        const auto& reused = AdLayout::banners(*w.world, reuse);
        ASSERT_EQ(reused.size(), step.labels.size());
        ASSERT_EQ(fresh.size(), reused.size());
        for (size_t i = 0; i < reused.size(); ++i) {
            EXPECT_EQ(reused[i].label, step.labels[i]);
            EXPECT_EQ(reused[i].label, fresh[i].label);
            EXPECT_EQ(reused[i].network, fresh[i].network);
            EXPECT_EQ(reused[i].rect, fresh[i].rect);
            EXPECT_EQ(reused[i].view, fresh[i].view);
        }
        // Lets go of the views but may keep the entries for the next round, so a destroyed banner
        // is not held alive by a list that is merely waiting to be refilled.
        reuse.drop();
        for (const auto& b : reuse.list) EXPECT_EQ(b.view, nullptr);
    }
    // The stale entries put in at the start were five more owners of this banner; only the test's
    // own pointer may be left.
    EXPECT_EQ(longUnit.use_count(), 1) << "nothing kept the destroyed banner";
}

} // namespace
} // namespace fl::uitest

namespace fl::uitest {
namespace {

// Loads the assets into an atlas that is already built and has a font of its own. Loading must add
// to it and rebuild it, not start over, or pointers that others hold to the earlier font would
// break.
TEST(UiAssetsLoad, KeepsTheFontsTheAtlasAlreadyHad) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* before = atlas.AddFontDefault();
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&px, &w, &h); // built once, as a runner may have done
    UiAssets assets;
    assets.load(atlas, std::filesystem::path(FL_TEST_ASSETS) / "sprites");
    EXPECT_TRUE(assets.spritesLoaded());
    EXPECT_TRUE(assets.fontLoaded());
    ASSERT_TRUE(atlas.IsBuilt());
    // The same pointer in the same slot: the first font is ImGui's default, so moving it would
    // change the text of whoever relies on it.
    EXPECT_EQ(atlas.Fonts[0], before);
    // The lookup without fallback gives null for a missing glyph, where the ordinary one would
    // hide the loss behind a substitute.
    EXPECT_NE(before->FindGlyphNoFallback('A'), nullptr);
    EXPECT_NE(assets.labelFont()->FindGlyphNoFallback('A'), nullptr);
    // The sprite's pixels are in the rebuilt texture, where its coordinates say.
    atlas.GetTexDataAsRGBA32(&px, &w, &h);
    const UiAssets::Sprite* coin = assets.sprite("coin");
    ASSERT_NE(coin, nullptr);
    // Texture coordinates run from 0 to 1, so the midpoint of the two corners times the texture's
    // size is the pixel at the sprite's centre.
    const int cx = static_cast<int>((coin->uv0.x + coin->uv1.x) / 2 * w);
    const int cy = static_cast<int>((coin->uv0.y + coin->uv1.y) / 2 * h);
    // Rows lie one after another with four bytes per pixel, in the order red, green, blue, alpha.
    const unsigned char* centre = px + (static_cast<size_t>(cy) * w + cx) * 4;
    EXPECT_GT(centre[3], 200);            // opaque
    EXPECT_GT(centre[0], centre[2] + 60); // gold: far more red than blue
    ImGui::DestroyContext(ctx);
}

} // namespace
} // namespace fl::uitest
