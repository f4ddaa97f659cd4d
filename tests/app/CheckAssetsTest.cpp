// `firelane check-scenes` reads every asset the game reads and names the file and the path of a
// fault.
#include "tests/support/GameBinary.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns the whole file byte for byte, which the sound file needs as much as the JSON. A file
// that cannot be opened gives an empty string.
std::string read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void write(const fs::path& f, const std::string& text) {
    // Replaces the whole content. The stream closes at the end of the statement, so the bytes are
    // on file before the game is started.
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
}
// Changes the first occurrence only. When the text is not there the ASSERT leaves this helper but
// not the calling test, which carries on with undamaged assets and then fails on the exit status
// too.
void replace(const fs::path& f, const std::string& from, const std::string& to) {
    std::string text = read(f);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << f;
    text.replace(at, from.size(), to);
    write(f, text);
}
// Moves every rect of object `id` so that its corner is at x, y.
void moveElement(const fs::path& f, const std::string& id, int x, int y) {
    // Parsing and dumping sorts the keys and changes the spacing, so a later replace() on the same
    // file might not find its text. An id that matches no object leaves the content as it was, and
    // the case then fails for want of the expected error.
    auto doc = nlohmann::json::parse(read(f));
    for (auto& o : doc["objects"])
        if (o["id"] == id)
            for (auto& c : o["components"])
                if (c.contains("fields") && c["fields"].contains("rect")) {
                    // Only the first two entries change; the rest of the rect stays.
                    c["fields"]["rect"][0] = x;
                    c["fields"]["rect"][1] = y;
                }
    write(f, doc.dump(1));
}
// Gives object `id` one more component.
void addComponent(const fs::path& f, const std::string& id, const nlohmann::json& component) {
    auto doc = nlohmann::json::parse(read(f));
    for (auto& o : doc["objects"])
        if (o["id"] == id) o["components"].push_back(component);
    write(f, doc.dump(1));
}
// Builds balanced brackets, for example "[[[]]]" for 3. The result is valid JSON, so only its
// depth can be the reason for a refusal.
std::string deep(int n) {
    return std::string(static_cast<size_t>(n), '[') + std::string(static_cast<size_t>(n), ']');
}

TEST(CheckAssets, EachBrokenAssetIsNamedWithItsPath) {
    // Each case damages one fresh copy of the assets, and the check has to exit with 1 and print
    // every text in says. The texts name the file and, where there is one, the path inside it. The
    // turn in the route case, 2147483648, is one more than a signed 32-bit integer can hold.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::vector<std::string> says;
    } cases[] = {
        {"no Splash scene",
         [](const fs::path& a) { replace(a / "scenes/splash.json", "\"Splash\"", "\"Splish\""); },
         {"no file has the scene \"Splash\""}},
        {"no garage scene",
         [](const fs::path& a) { fs::remove(a / "scenes/garage.json"); },
         {"no file has the scene \"Vehicle Selection\""}},
        {"a broken part",
         [](const fs::path& a) {
             // The type is well formed but unknown. The message has to name the part's own file,
             // where the mistake is.
             replace(a / "scenes/parts/menu_sound.json", "\"SoundManager\"", "\"NoSuchType\"");
         },
         {"menu_sound.json", "NoSuchType"}},
        {"a component type that is no string",
         [](const fs::path& a) {
             // The same name wrapped in an array: still valid JSON, but of the wrong kind, so it
             // must be reported and not crash the reader.
             replace(a / "scenes/parts/menu_sound.json", "\"SoundManager\"", "[\"SoundManager\"]");
         },
         {"menu_sound.json", ".type: expected a class name (string)"}},
        {"levels nested 20000 deep",
         [](const fs::path& a) { write(a / "levels/levels.json", deep(20000)); },
         {"levels.json", "nested deeper than"}},
        {"a turn of 2^31 degrees",
         [](const fs::path& a) { replace(a / "levels/levels.json", "R90/25", "R2147483648/25"); },
         {"levels.json: levels[0] (Old Town): route piece \"R2147483648/25\""}},
        {"a level's key with a typo",
         [](const fs::path& a) {
             // Only one letter's case differs. Keys are compared exactly, and the message lists
             // the allowed ones to make the slip easy to find.
             replace(a / "levels/levels.json", "\"roadWidth\": 9", "\"roadwidth\": 9");
         },
         {"levels.json: levels[0] (Old Town): roadwidth: unknown key (allowed: name, theme, "}},
        {"an ad networks' comment that is no note",
         [](const fs::path& a) {
             // At this level a key other than "note" is taken as the name of a network, so a
             // comment under another key is an error.
             replace(a / "config/adnetworks.json", "\"note\":", "\"_about\":");
         },
         {"config/adnetworks.json: unknown network \"_about\"", "a comment is written"}},
        {"ad networks nested 30000 deep",
         [](const fs::path& a) { write(a / "config/adnetworks.json", deep(30000)); },
         {"config/adnetworks.json: nested deeper than"}},
        {"an unknown ad setting",
         [](const fs::path& a) {
             // "main" is accepted as a network here, so the message has to point at the setting
             // inside it.
             write(a / "config/adnetworks.json", R"({"main": {"bogus": 1}})");
         },
         {"config/adnetworks.json: main.bogus"}},
        {"remote configuration nested 30000 deep",
         [](const fs::path& a) {
             // The nesting sits inside a value, so the top level is still an object; the next case
             // covers a top level that is not one.
             write(a / "config/remote-config.json", "{\"a\": " + deep(30000) + "}");
         },
         {"config/remote-config.json: nested deeper than"}},
        {"remote configuration not an object",
         [](const fs::path& a) { write(a / "config/remote-config.json", "[35]"); },
         {"config/remote-config.json: an object of values"}},
        {"a play script line",
         [](const fs::path& a) { write(a / "play/demo.txt", "at 1 quit\nat nan quit\n"); },
         {"play/demo.txt:2: \"nan\" is not a time"}},
        {"a click on no class",
         [](const fs::path& a) { write(a / "play/demo.txt", "at 1 click Nobody.Play\n"); },
         {"play/demo.txt:1: click: no component class \"Nobody\""}},
        {"a click on no operation",
         [](const fs::path& a) { write(a / "play/demo.txt", "at 1 click Splash.Fly\n"); },
         {"play/demo.txt:1: click: Splash has no operation \"Fly\""}},
        {"the level selection's back button moved under the bottom banner",
         [](const fs::path& a) {
             moveElement(a / "scenes/level_selection.json", "backButton", 60, 960);
         },
         {"error: level_selection.json: \"Back Button\" (backButton) lies under the bottom "
          "banner"}},
        {"the loading ad moved over the results screen's pay",
         [](const fs::path& a) {
             // The edit is in the splash scene but the error is about the results screen, so the
             // check has to carry the ad's position from one file to another.
             replace(a / "scenes/splash.json", "\"squareBannerPos\": 2", "\"squareBannerPos\": 4");
         },
         {"error: game_over.json: \"Pay Label\" (payLabel) lies under the loading ad"}},
        {"a \"<\" drawn on the page arrow's triangle",
         [](const fs::path& a) {
             // The label goes on the same object that already has the arrow icon, so the text and
             // the icon share one place.
             addComponent(
                 a / "scenes/level_selection.json", "leftArrow",
                 {{"type", "Label"}, {"fields", {{"rect", {40, 175, 140, 200}}, {"text", "<"}}}});
         },
         {"error: level_selection.json: \"Left Arrow\" (leftArrow): its text \"<\" is drawn "
          "across the icon \"arrow_left\""}},
        {"a sentence squeezed into the results screen's caption",
         [](const fs::path& a) {
             // The longer text is valid but would have to shrink too far for its box. The message
             // quotes its first 37 characters and "...", 40 in all.
             replace(a / "scenes/game_over.json", "\"FREE VEHICLE\"",
                     "\"EVERY FIFTH MISSION BRINGS A FREE VEHICLE\"");
         },
         {"error: game_over.json: \"Vehicle Progress Caption\" (progressCaption): its text "
          "\"EVERY FIFTH MISSION BRINGS A FREE VEH...\" fits its 360x46 box only at"}},
        {"a cut sound",
         [](const fs::path& a) {
             // The argument is evaluated first, so read() is done with the file before write()
             // empties it. Only the first 60 bytes remain.
             write(a / "sounds/click.wav", read(a / "sounds/click.wav").substr(0, 60));
         },
         {"sounds/click.wav: "}},
    };
    fl::test::TempDir tmp("check-assets");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = tmp / "assets";
        // Clears the previous case's damage, since all cases use the same path. On the first round
        // there is nothing to remove, which is not an error.
        fs::remove_all(assets);
        fs::copy(FL_TEST_ASSETS, assets, fs::copy_options::recursive);
        c.damage(assets);
        const auto r = fl::test::runGame("check-scenes --assets '" + assets.string() + "'");
        // Faulty assets give 1; the status 2 is used for a command line that cannot be used, such
        // as an asset folder that is not there.
        EXPECT_EQ(r.status, 1) << r.out;
        for (const auto& s : c.says)
            EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    }
}

// The counterpart to the cases above: the undamaged assets pass, so each failure there comes from
// its own damage.
TEST(CheckAssets, TheShippedAssetsAreGood) {
    const auto r = fl::test::runGame(std::string("check-scenes --assets ") + FL_TEST_ASSETS);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("all assets are good"), std::string::npos) << r.out;
}

} // namespace
