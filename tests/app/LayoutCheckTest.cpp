// The layout check: what a scene's behaviours ask the ad facade for is kept clear of what a player
// needs, and label text fits, readable, beside its icons.
#include "app/LayoutCheck.h"
#include "app/Game.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using fl::LayoutCheck;

// Turns a few JSON objects into a scene, parses it with the game's registered component types and
// returns the messages of LayoutCheck::check. The tests then look for parts of those messages, or
// for none at all. No game is started: the check works on the parsed file and the Context given.
class LayoutCheckTest : public ::testing::Test {
  protected:
    // Runs once, before the first SetUp, so the component types are registered by the time a
    // catalog is built.
    static void SetUpTestSuite() { fl::Game::registerTypes(); }
    void SetUp() override { catalog_ = std::make_unique<fl::ComponentCatalog>(); }

    // The check's messages for a scene of `objects` (JSON object texts, comma-separated).
    std::vector<std::string> check(const std::string& objects,
                                   const LayoutCheck::Context& context = {}) {
        // The objects are pasted in as text, so a caller may pass several, separated by commas,
        // but without a trailing comma.
        const std::string text = R"({"scene": "Test", "objects": [)" + objects + "]}";
        std::string error;
        auto file = fl::SceneFile::parse(text, "test.json", *catalog_, error);
        EXPECT_TRUE(file) << error;
        // The failed expectation above has already marked the test, so a typing slip in the JSON
        // cannot pass as "no such message". The placeholder also keeps the list from being empty,
        // which would read as a layout with nothing to report.
        if (!file) return {"unparsed"};
        return LayoutCheck::check(*file, "test.json", context);
    }
    // True when at least one message contains the part; the match is on plain text, so a change of
    // wording in the check shows up here.
    static bool says(const std::vector<std::string>& out, const std::string& part) {
        for (const auto& line : out)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static std::string all(const std::vector<std::string>& out) {
        std::string s;
        for (const auto& l : out) s += l + "\n";
        return s;
    }

    std::unique_ptr<fl::ComponentCatalog> catalog_;
};

// Writes a rect as the JSON array the fields expect, with x and y first and then the size:
// rect(860, 20, 80, 40) gives "[860, 20, 80, 40]".
std::string rect(int x, int y, int w, int h) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " +
           std::to_string(h) + "]";
}

// A control, a label and a decoration, each under each kind of advert, and each asked for the
// ways a scene asks: by a behaviour's own calls, by a control bound to an advert operation.
TEST_F(LayoutCheckTest, WhatAPlayerNeedsIsRefusedUnderEachAdvertAndDecorationIsNot) {
    // A row pairs an advert with the objects that make the scene ask for it. The asker may hold
    // two objects, as in the last two rows, where a button's onClick names the operation on
    // another object. The loading ad appears twice because squareBannerPos moves it: with 2 it
    // covers 300,700 and with 1 it covers 1500,100. The askers' own buttons sit at 1800,400, clear
    // of the adverts tested.
    const struct {
        const char* advert;
        const char* asker; // the object that makes the scene ask for it
        int x, y;          // a point well under it on the canvas
        int squareBannerPos;
    } adverts[] = {
        {"the top banner", R"({"id": "manager", "components": [{"type": "GamePlayManager"}]})", 900,
         40, 0},
        {"the bottom banner", R"({"id": "garage", "components": [{"type": "RobotSelection"}]})",
         900, 1000, 0},
        {"the loading ad", R"({"id": "menu", "components": [{"type": "MainMenu"}]})", 300, 700, 2},
        {"the loading ad", R"({"id": "menu", "components": [{"type": "MainMenu"}]})", 1500, 100, 1},
        {"the top banner",
         R"({"id": "ads", "components": [{"type": "RemoteValues"}]},
            {"id": "topButton", "components": [{"type": "Button", "fields": {"rect": [1800, 400, 100, 100],
              "onClick": [{"target": "ads", "class": "RemoteValues", "op": "ShowBannerTop"}]}}]})",
         900, 40, 0},
        {"the second network's banner",
         R"({"id": "ads", "components": [{"type": "ISAds"}]},
            {"id": "isButton", "components": [{"type": "Button", "fields": {"rect": [1800, 400, 100, 100],
              "onClick": [{"target": "ads", "class": "ISAds", "op": "ShowIronSourceBanner"}]}}]})",
         900, 1000, 0},
    };
    // The last two rows use the same component type and differ in the decoration flag and sprite,
    // so it is not the Image type as such that decides between refusal and acceptance.
    const struct {
        const char* kind;
        std::string component; // with RECT for its rect
        bool refused;
    } elements[] = {
        {"control", R"({"type": "Button", "fields": {"rect": RECT}})", true},
        {"label", R"({"type": "Label", "fields": {"rect": RECT, "text": "12", "fontSize": 30}})",
         true},
        {"picture", R"({"type": "Image", "fields": {"rect": RECT, "sprite": "coin"}})", true},
        {"decoration",
         R"({"type": "Image", "fields": {"rect": RECT, "sprite": "dim", "decoration": true}})",
         false},
    };
    for (const auto& ad : adverts)
        for (const auto& e : elements) {
            SCOPED_TRACE(std::string(e.kind) + " under " + ad.advert + " at " +
                         std::to_string(ad.x) + "," + std::to_string(ad.y));
            // A copy, because the replacement below uses up the RECT marker and the same element
            // is needed again for the other position and the other adverts.
            std::string component = e.component;
            // An 80x40 box centred on the advert's point: 900,40 gives [860, 20, 80, 40].
            const std::string under = rect(ad.x - 40, ad.y - 20, 80, 40);
            // RECT is four characters long. A component text without the marker would make replace
            // throw std::out_of_range, as find would return npos.
            component.replace(component.find("RECT"), 4, under);
            LayoutCheck::Context context;
            context.squareBannerPos = ad.squareBannerPos;
            const auto out = check(std::string(ad.asker) +
                                       R"(, {"id": "thing", "name": "The Thing", "components": [)" +
                                       component + "]}",
                                   context);
            const std::string refusal =
                "test.json: \"The Thing\" (thing) lies under " + std::string(ad.advert);
            // Compared with the flag instead of merely expected, so a decoration that is refused
            // fails just as a control that is let through does. The text names both object and
            // advert, so a complaint about some other pair does not count.
            EXPECT_EQ(says(out, refusal), e.refused) << all(out);

            // Moved to the middle of the canvas, clear of every advert, it passes.
            component = e.component;
            component.replace(component.find("RECT"), 4, rect(1000, 520, 80, 40));
            // Searches for any "lies under", not just this object's, so the asker's own button
            // must be clear too. Messages on other subjects are ignored here.
            EXPECT_FALSE(says(check(std::string(ad.asker) + R"(, {"id": "thing", "components": [)" +
                                        component + "]}",
                                    context),
                              "lies under"));
        }
}

// A driving control hidden under the pause menu's veil may lie under the adverts that come only
// with the pause (the mission's bottom banner and loading ad), never under one shown while playing.
TEST_F(LayoutCheckTest, AControlCoveredWhenPausedIsSparedOnlyThePauseAdverts) {
    // The flag is set in all the cases, so the different outcomes come from which advert is asked
    // for and by whom.
    const std::string control =
        R"({"type": "Button", "fields": {"rect": RECT, "coveredWhenPaused": true}})";
    // UIManager alone brings the bottom banner and the loading ad with the pause, and the top
    // banner during play. The last row keeps the position of the first and adds GameOver, which
    // asks for the bottom banner outside the pause; one such asker is enough to turn acceptance
    // into refusal.
    const struct {
        const char* askers;
        int x, y;
        const char* advert;
        bool refused;
    } cases[] = {
        {R"({"id": "hud", "components": [{"type": "UIManager"}]})", 900, 1000, "the bottom banner",
         false},
        {R"({"id": "hud", "components": [{"type": "UIManager"}]})", 300, 700, "the loading ad",
         false},
        {R"({"id": "hud", "components": [{"type": "UIManager"}]})", 900, 40, "the top banner",
         true},
        // The same banner asked for while playing too: the flag no longer spares the control.
        {R"({"id": "hud", "components": [{"type": "UIManager"}]},
            {"id": "results", "components": [{"type": "GameOver"}]})",
         900, 1000, "the bottom banner", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.advert) + " with " + c.askers);
        std::string component = control;
        component.replace(component.find("RECT"), 4, rect(c.x - 40, c.y - 20, 80, 40));
        LayoutCheck::Context context;
        // Puts the loading ad over 300,700, the point used in the second case. With another
        // position that case could pass without testing the flag.
        context.squareBannerPos = 2;
        const auto out =
            check(std::string(c.askers) + R"(, {"id": "pedal", "name": "Pedal", "components": [)" +
                      component + "]}",
                  context);
        EXPECT_EQ(says(out, "\"Pedal\" (pedal) lies under " + std::string(c.advert)), c.refused)
            << all(out);
    }
}

// Where the scene asks for nothing, nothing is under an advert; an element placed by its parent's
// position is checked where it ends up.
TEST_F(LayoutCheckTest, AdvertsAreTheSceneOwnAndElementsStandWhereTheirParentsPutThem) {
    // The label's own rect ends at y 540, well above the bottom banner. Its parent's 500 moves it
    // to 900,1000, which is under the banner once a scene asks for one.
    const std::string label = R"({"type": "Label", "fields": {"rect": [900, 500, 80, 40]}})";
    // The label already stands at its shifted place here, but no object asks for an advert. The
    // whole list must be empty, so a label without text raises no complaint either.
    EXPECT_TRUE(check(R"({"id": "group", "position": [0, 500, 0]},
        {"id": "price", "parent": "group", "components": [)" +
                      label + "]}")
                    .empty());
    // The same group and label, now with RobotSelection asking for the bottom banner. A check that
    // read only the label's own rect would miss the overlap.
    const auto out = check(R"({"id": "garage", "components": [{"type": "RobotSelection"}]},
        {"id": "group", "position": [0, 500, 0]},
        {"id": "price", "name": "Price", "parent": "group", "components": [)" +
                           label + "]}");
    EXPECT_TRUE(says(out, "\"Price\" (price) lies under the bottom banner")) << all(out);
}

// Text: a label readable at 22 px or more, never across an icon, never crossed by a neighbour.
TEST_F(LayoutCheckTest, LabelsMustFitReadablyAndKeepClearOfIconsAndNeighbours) {
    LayoutCheck::Context context;
    // Every character half the font size wide, so a box's fit is plain arithmetic.
    context.measure = [](std::string_view line, float px) {
        // Twenty characters at 36 px measure 0.5 * 36 * 20 = 360, which fits a box 400 wide. A
        // width of 300 forces 30 px, and 150 forces 15 px, below the readable limit.
        return 0.5f * px * static_cast<float>(line.size());
    };
    // Only these sprites count as icons in this test. "bar" and "highlight" are left out on
    // purpose of the rows that use them, which exercise the rule for neighbouring pictures
    // instead.
    context.iconSprites = {"lock", "arrow_left"};
    // The three-line note is limited by height, not width: 40 / 3 gives 13.3 px, and its message
    // shows the line breaks as spaces. The padlock that passes starts at y 250, below the number's
    // box, which ends at 240. The stat bar lies inside the label's box and is refused, while the
    // frame, 70,780 to 670,860, encloses the box of 80,790 to 660,850 completely and is accepted.
    const struct {
        const char* name;
        std::string objects;
        const char* says; // nullptr: nothing to say
    } cases[] = {
        {"fits at its size",
         R"({"id": "t", "components": [{"type": "Label", "fields": {"rect": [100, 100, 400, 60],
            "text": "TWENTY CHARACTERS OK", "fontSize": 36}}]})",
         nullptr},
        {"shrinks to 30 px: still readable",
         R"({"id": "t", "components": [{"type": "Label", "fields": {"rect": [100, 100, 300, 60],
            "text": "TWENTY CHARACTERS OK", "fontSize": 36}}]})",
         nullptr},
        {"shrinks to 15 px across its width",
         R"({"id": "t", "name": "Stat", "components": [{"type": "Label", "fields": {"rect": [100, 100, 150, 60],
            "text": "TWENTY CHARACTERS OK", "fontSize": 36}}]})",
         "\"Stat\" (t): its text \"TWENTY CHARACTERS OK\" fits its 150x60 box only at 15 px"},
        {"three lines in a box one line high",
         R"({"id": "t", "name": "Note", "components": [{"type": "Label", "fields": {"rect": [100, 100, 600, 40],
            "text": "ONE\nTWO\nTHREE", "fontSize": 36}}]})",
         "\"Note\" (t): its text \"ONE TWO THREE\" fits its 600x40 box only at 13.3 px"},
        {"text on an arrow icon",
         R"({"id": "arrow", "name": "Left Arrow", "components": [
              {"type": "Image", "fields": {"rect": [40, 400, 120, 120], "sprite": "arrow_left"}},
              {"type": "Button", "fields": {"rect": [40, 400, 120, 120]}},
              {"type": "Label", "fields": {"rect": [40, 400, 120, 120], "text": "<", "fontSize": 48}}]})",
         "\"Left Arrow\" (arrow): its text \"<\" is drawn across the icon \"arrow_left\""},
        {"a padlock over a sibling number",
         R"({"id": "level"}, {"id": "number", "name": "Number", "parent": "level", "components": [
              {"type": "Label", "fields": {"rect": [100, 100, 300, 140], "text": "7", "fontSize": 96}}]},
            {"id": "lock", "name": "Lock", "parent": "level", "components": [
              {"type": "Image", "fields": {"rect": [200, 120, 100, 120], "sprite": "lock"}}]})",
         "its text \"7\" is drawn across the icon \"lock\" of \"Lock\" (lock)"},
        {"a padlock beside the number",
         R"({"id": "level"}, {"id": "number", "parent": "level", "components": [
              {"type": "Label", "fields": {"rect": [100, 100, 300, 140], "text": "7", "fontSize": 96}}]},
            {"id": "lock", "parent": "level", "components": [
              {"type": "Image", "fields": {"rect": [100, 250, 100, 120], "sprite": "lock"}}]})",
         nullptr},
        {"a stat bar across its label",
         R"({"id": "row"}, {"id": "speed", "name": "Top Speed", "parent": "row", "components": [
              {"type": "Label", "fields": {"rect": [80, 790, 580, 60], "text": "FAST", "fontSize": 32}}]},
            {"id": "bar", "name": "Stat Bar", "parent": "row", "components": [
              {"type": "Image", "fields": {"rect": [460, 808, 140, 24], "sprite": "bar"}}]})",
         "\"Top Speed\" (speed): its text box 80,790 580x60 overlaps \"Stat Bar\" (bar)"},
        {"a frame round the whole label",
         R"({"id": "row"}, {"id": "speed", "parent": "row", "components": [
              {"type": "Label", "fields": {"rect": [80, 790, 580, 60], "text": "FAST", "fontSize": 32}}]},
            {"id": "frame", "parent": "row", "components": [
              {"type": "Image", "fields": {"rect": [70, 780, 600, 80], "sprite": "highlight"}}]})",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = check(c.objects, context);
        if (c.says) {
            EXPECT_TRUE(says(out, c.says)) << all(out);
            // Exactly one message: a fault must not be reported twice or drag in a second
            // complaint, such as the arrow's text being called too small as well.
            EXPECT_EQ(out.size(), 1u) << all(out);
        } else {
            // Stricter than the absence of one phrase: an acceptable layout must draw no message
            // of any kind.
            EXPECT_TRUE(out.empty()) << all(out);
        }
    }
}

} // namespace
