/*
 * Checks how ad network settings are read from JSON and resolved for one ad unit. Text goes in
 * through fromText, or as files through load, which reads config/adnetworks.json in the asset
 * folder and lays adnetworks.json from the data folder over it. The result is queried by network,
 * format and unit id, and mistakes are looked for in the log. That log is shared by the whole
 * process, so the fixture clears it before each test and the tests that go through bad texts clear
 * it again for each one.
 */
#include "platform/adnetworks/AdNetworkConfig.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;

class AdNetworkConfigTest : public ::testing::Test {
  protected:
    // Some tests expect no log lines at all, so anything left by an earlier test would fail them.
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        fs::create_directories(dir / "assets" / "config");
        fs::create_directories(dir / "data");
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a following load reads it.
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    test::TempDir tmp{"adconfig"};
    // Refers to the path held by tmp, so it has to stay declared after tmp: members are
    // initialised in declaration order.
    const fs::path& dir = tmp.path();
};

TEST_F(AdNetworkConfigTest, AUnitTakesDefaultsThenStarThenItsFormatThenItsOwnSettings) {
    // "note" strings are comments at every level and change nothing.
    const AdNetworkConfig c = AdNetworkConfig::fromText(R"({
      "note": "the file",
      "main": {
        "note": "the network",
        "units": {
          "note": "the units",
          "*": {"latency": 2, "closeAfter": 7, "fill": 0.5, "note": "every unit"},
          "special": {"latency": 3, "showError": "Expired.", "rewardAfter": 1}
        },
        "formats": {"note": "the formats", "rewarded": {"latency": 4, "closeAfter": 9,
                    "reward": {"type": "Gems", "amount": 3, "note": "the prize"}}}
      }
    })");
    struct Case {
        const char* format;
        const char* unit;
        double latency, closeAfter, fill;
        bool showError, rewardAfter;
        const char* rewardType;
    };
    // For the rewarded "special" unit, latency goes from 2 in "*" to 4 in the format to 3 in the
    // unit's own entry; closeAfter goes from 7 to 9 and stays there, and fill keeps the 0.5 from
    // "*". Interstitials have no format entry here, so closeAfter stays 7 and the reward type is
    // the default "coins".
    const Case cases[] = {
        {"interstitial", "plain", 2, 7, 0.5, false, false, "coins"},
        {"rewarded", "plain", 4, 9, 0.5, false, false, "Gems"},
        {"rewarded", "special", 3, 9, 0.5, true, true, "Gems"},
        {"interstitial", "special", 3, 7, 0.5, true, true, "coins"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.format) + " " + k.unit);
        const UnitBehaviour b = c.unit("main", k.format, k.unit);
        EXPECT_EQ(b.latency, k.latency);
        EXPECT_EQ(b.closeAfter, k.closeAfter);
        EXPECT_EQ(b.fill, k.fill);
        EXPECT_EQ(b.showError.has_value(), k.showError);
        EXPECT_EQ(b.rewardAfter.has_value(), k.rewardAfter);
        EXPECT_EQ(b.reward.type, k.rewardType);
    }
    const UnitBehaviour none = c.unit("second", "interstitial", "interstitial");
    EXPECT_EQ(none.latency, UnitBehaviour{}.latency) << "the networks' settings are separate";
    // A "note" taken for a unit, format or setting would have logged an error.
    EXPECT_TRUE(Log::lines().empty());
}

TEST_F(AdNetworkConfigTest, TheDataFolderFileIsAMergePatchOverTheAssetFile) {
    write(dir / "assets" / "config" / "adnetworks.json", R"({
      "main": {"initLatency": 1, "units": {"*": {"latency": 2, "paid": {"currency": "USD", "micros": 10}},
                                           "u": {"fill": 1}}}
    })");
    // As in a JSON merge patch, objects merge key by key, other values replace and null deletes.
    // The fill of "u" goes from 1 to 0, "*" loses paid but keeps latency 2, and initLatency stays
    // 1.
    write(dir / "data" / "adnetworks.json", R"({
      "main": {"units": {"u": {"fill": 0, "error": "Offline."}, "*": {"paid": null}}}
    })");
    const AdNetworkConfig c = AdNetworkConfig::load(dir / "assets", dir / "data");
    const UnitBehaviour u = c.unit("main", "banner", "u");
    EXPECT_EQ(u.fill, 0);
    EXPECT_EQ(u.loadError.message, "Offline.");
    EXPECT_EQ(u.latency, 2) << "what the patch does not name stays";
    EXPECT_FALSE(u.paid) << "null in the patch removes the setting";
    EXPECT_EQ(c.initLatency("main"), 1);
}

TEST_F(AdNetworkConfigTest, MistakesAreLoggedWithTheirPlaceAndTheRestStillApplies) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"main": {"units": {"u": {"fil": 0, "latency": 3}}}})",
         "main.units.u: unknown setting \"fil\""},
        {R"({"main": {"units": {"u": {"latency": "slow"}}}})",
         "main.units.u.latency: expected seconds"},
        {R"({"main": {"formats": {"popup": {"latency": 3}}}})", "unknown format \"popup\""},
        {R"({"third": {}})", "unknown network \"third\""},
        {R"({"main": {"units": {"u": {"paid": 5}}}})", "main.units.u.paid: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::clear();
        // The second argument names the source and comes back as the prefix of the error line, as
        // in "error: cfg: ".
        const AdNetworkConfig config = AdNetworkConfig::fromText(c.text, "cfg");
        EXPECT_TRUE(Log::contains(c.logged));
        EXPECT_TRUE(Log::contains("error: cfg: "));
    }
    // Through fromText, the misspelt "fil" costs only itself, and the latency of 3 beside it still
    // counts. load is stricter: it is expected to refuse a data-folder file with such a mistake as
    // a whole.
    const AdNetworkConfig typo = AdNetworkConfig::fromText(cases[0].text, "cfg");
    EXPECT_EQ(typo.unit("main", "interstitial", "u").latency, 3);
}

TEST_F(AdNetworkConfigTest, AnUnreadableFileIsLoggedAndSkipped) {
    write(dir / "assets" / "config" / "adnetworks.json",
          R"({"main": {"units": {"*": {"latency": 4}}}})");
    // A patch that can't be parsed leaves the asset file's latency of 4 in force.
    write(dir / "data" / "adnetworks.json", "{ not json");
    const AdNetworkConfig c = AdNetworkConfig::load(dir / "assets", dir / "data");
    EXPECT_EQ(c.unit("main", "interstitial", "u").latency, 4);
    EXPECT_TRUE(Log::contains("adnetworks: cannot read"));
    const AdNetworkConfig none = AdNetworkConfig::load(dir / "nowhere", dir / "nowhere");
    EXPECT_EQ(none.unit("main", "interstitial", "u").latency, UnitBehaviour{}.latency);
}

TEST_F(AdNetworkConfigTest, ABadFileIsReportedOnceByFileAndPathAndNotUsed) {
    // A shipped file that sets latency 4, a data-folder file from the table: the data-folder
    // file is refused whole, so the shipped settings stand. The same text as the shipped file
    // leaves the built-in defaults.
    const std::string deep =
        "{\"main\": " + std::string(30000, '[') + std::string(30000, ']') + "}";
    struct Case {
        std::string text;
        const char* says; // in the one error line, after the file's name
    };
    // Several numbers lie past an edge: 2147483648 is one above the largest signed 32-bit integer,
    // 1e999 doesn't fit a double and fails while parsing, and 1e300 fits a double but is out of
    // range as a latency. The nested text has 30001 levels, the outer object and 30000 arrays,
    // against a limit of 32.
    const Case cases[] = {
        {deep, "nested deeper than 32 levels"},
        {"{ not json", "cannot read"},
        {"[1, 2]", "expected an object"},
        {R"({"main": {"units": {"*": {"latency": -1}}}})",
         "main.units.*.latency: expected seconds"},
        {R"({"main": {"units": {"u": {"latency": 1e300}}}})", "main.units.u.latency: expected"},
        {R"({"main": {"units": {"u": {"closeAfter": 1e999}}}})", "number overflow"},
        {R"({"second": {"initLatency": 86400}})", "second.initLatency: expected"},
        {R"({"main": {"formats": {"rewarded": {"rewardAfter": -0.5}}}})",
         "main.formats.rewarded.rewardAfter"},
        {R"({"main": {"units": {"u": {"fill": 1.5}}}})", "main.units.u.fill: expected"},
        {R"({"main": {"units": {"u": {"fill": -0.1}}}})", "main.units.u.fill"},
        {R"({"main": {"units": {"u": {"errorCode": 2147483648}}}})", "main.units.u.errorCode"},
        {R"({"main": {"units": {"u": {"showErrorCode": -9999999999, "showError": "x"}}}})",
         "main.units.u.showErrorCode"},
        {R"({"main": {"units": {"u": {"paid": {"micros": -5}}}}})", "main.units.u.paid.micros"},
        {R"({"main": {"units": {"u": {"reward": {"amount": 1e20}}}}})",
         "main.units.u.reward.amount"},
        {R"({"main": {"units": {"u": {"latency": "slow"}}}})", "main.units.u.latency"},
        {R"({"main": {"units": [1]}})", "main.units: expected an object"},
        {R"({"main": {"units": {"u": {"silentFailure": 1}}}})", "main.units.u.silentFailure"},
        {R"({"main": {"units": {"u": {"fil": 0}}}})", "unknown setting \"fil\""},
        // a typo inside a setting's object is no silent default either
        {R"({"main": {"units": {"u": {"paid": {"currncy": "EUR"}}}}})",
         "main.units.u.paid.currncy: unknown key (allowed: currency, micros, precision, note)"},
        {R"({"main": {"units": {"u": {"reward": {"amount": 2, "typ": "Gems"}}}}})",
         "main.units.u.reward.typ: unknown key"},
        {R"({"main": {"units": {"u": {"reward": {"type": 5}}}}})",
         "main.units.u.reward.type: expected a text"},
        {R"({"main": {"units": {"u": {"showErrorCode": "x"}}}})",
         "main.units.u.showErrorCode: expected a whole number"},
        // comments are "note" strings, and nothing else is passed over
        {R"({"_about": "an old comment"})",
         "unknown network \"_about\" (known: main, second); a comment is written \"note\""},
        {R"({"main": {"units": {"_comment": "x"}}})",
         "main.units._comment: expected an object of unit settings"},
        {R"({"main": {"note": 5}})", "main.note: expected a string (a comment)"},
    };
    const fs::path shipped = dir / "assets" / "config" / "adnetworks.json";
    const fs::path data = dir / "data" / "adnetworks.json";
    for (const Case& c : cases) {
        // Shortened because the deeply nested text is over 60000 characters long.
        SCOPED_TRACE(c.text.substr(0, 80));
        for (const bool inData : {true, false}) {
            SCOPED_TRACE(inData ? "data-folder file" : "shipped file");
            Log::clear();
            // The bad text goes into one place while the other holds a good file, so a single
            // error line is expected and it has to name the bad one.
            write(shipped, inData ? R"({"main": {"units": {"*": {"latency": 4}}}})" : c.text);
            write(data, inData ? c.text : "{}");
            const AdNetworkConfig config = AdNetworkConfig::load(dir / "assets", dir / "data");
            const auto lines = Log::lines();
            // Has to stop the test on a mismatch, since front() on an empty list is undefined.
            // Exactly one line also shows that a mistake isn't reported twice.
            ASSERT_EQ(lines.size(), 1u);
            const std::string& line = lines.front();
            EXPECT_EQ(line.rfind("error: adnetworks: ", 0), 0u) << line;
            EXPECT_NE(line.find((inData ? data : shipped).string()), std::string::npos) << line;
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
            // With the bad text in the data folder, "u" inherits 4 from the shipped "*"; with the
            // bad text shipped, just the defaults remain.
            EXPECT_EQ(config.unit("main", "rewarded", "u").latency,
                      inData ? 4 : UnitBehaviour{}.latency);
            // This and the next value are the defaults, so a refused fill of 1.5 or -0.1, or an
            // initLatency of 86400, hasn't leaked through.
            EXPECT_EQ(config.unit("main", "rewarded", "u").fill, 1);
            EXPECT_EQ(config.initLatency("second"), 0.2);
        }
    }
}

TEST_F(AdNetworkConfigTest, TheShippedFileIsCleanAndServesTheGamesUnits) {
    const char* env = std::getenv("FL_ASSETS");
    const fs::path assets = env ? fs::path(env) : fs::path(FL_ASSETS_DIR);
    // Without the file, load would give defaults and the checks below would fail without naming
    // the cause, so the test stops here and prints the folder.
    ASSERT_TRUE(fs::exists(assets / "config" / "adnetworks.json")) << fs::absolute(assets);
    const AdNetworkConfig c = AdNetworkConfig::load(assets, dir / "data");
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    // Fills of a real network: some requests fail, so the seed matters.
    for (const char* format : {"interstitial", "rewarded", "banner", "app-open"}) {
        EXPECT_GT(c.unit("main", format, "main-interstitial-1").fill, 0.3) << format;
        EXPECT_LT(c.unit("main", format, "main-interstitial-1").fill, 1) << format;
    }
    EXPECT_LT(c.unit("second", "rewarded-video", "rewarded-video").fill, 1);
    EXPECT_GT(c.unit("main", "interstitial", "main-interstitial-3").latency,
              c.unit("main", "interstitial", "main-interstitial-1").latency)
        << "later slots answer slower";
    EXPECT_GT(c.unit("main", "rewarded", "main-rewarded-1").reward.amount, 0);
    EXPECT_TRUE(c.unit("main", "rewarded", "main-rewarded-1").paid);
    EXPECT_EQ(c.unit("second", "rewarded-video", "rewarded-video").placement,
              "DefaultRewardedVideo");
}

} // namespace
} // namespace fl
