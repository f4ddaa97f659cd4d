/*
 * Runs a RemoteConfigClient in a World against files in a temporary folder, and checks what it
 * answers, what it stores and what it reports. A test lays out the service files and the cache,
 * builds the client with make(), fetches, and then steps frames until the delayed answer has
 * arrived. Values are read back through getFloat with a default that differs from the value
 * expected from a file, so the result shows which source was used. The last test looks at the
 * shipped file itself.
 */
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"
#include "tests/support/Json.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fl {
namespace {
namespace fs = std::filesystem;
using test::Json;

using test::kExactDt;

class RemoteConfigTest : public ::testing::Test {
  protected:
    // Log is reached through static calls, so lines left by an earlier test could satisfy a later
    // contains(). The shipped 40 differs from the default 35 used below, which keeps the two
    // outcomes apart.
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        fs::create_directories(dir / "assets" / "config");
        write(dir / "assets" / "config" / "remote-config.json", R"({"adsTimer": 40})");
    }

    // The unnamed stream is destroyed at the end of its statement, so the text is flushed and the
    // file closed before a client reads it.
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path cache() const { return dir / "data" / "remote-config-cache.json"; }

    // Replacing the world destroys the previous one with the client it owns, so a reference from
    // an earlier make() must not be used afterwards. The last setting is the latency in seconds.
    RemoteConfigClient& make(bool reachable) {
        world = std::make_unique<World>();
        return world->add(std::make_unique<RemoteConfigClient>(
            RemoteConfigSettings{dir / "assets", dir / "data", reachable, 0.25}));
    }
    // Fetches once and returns the answers heard within a few frames.
    std::vector<ConfigResponse> fetchOnce(RemoteConfigClient& c) {
        std::vector<ConfigResponse> heard;
        // The callback refers to the local vector, so call this helper once per client and fetch
        // nothing more on that client afterwards.
        c.subscribeFetchCompleted([&](const ConfigResponse& r) { heard.push_back(r); });
        c.fetch({}, {});
        // Four frames of 0.125 s make 0.5 s, twice the 0.25 s latency.
        for (int i = 0; i < 4; ++i) world->frame(kExactDt);
        return heard;
    }

    // The order matters: dir refers into tmp and must follow it, and world comes last so that the
    // client is destroyed while the folder object still exists.
    test::TempDir tmp{"remoteconfig"};
    const fs::path& dir = tmp.path();
    std::unique_ptr<World> world;
};

TEST_F(RemoteConfigTest, TheOriginDependsOnReachabilityAndTheCache) {
    struct Case {
        const char* name;
        bool reachable;
        bool cacheExists;
        ConfigOrigin origin;
        float adsTimer;         // read with the default 35
        const char* cacheAfter; // the cache's "adsTimer" afterwards, or nullptr for no cache
    };
    // Each source has its own number: 40 from the service, 20 from the cache, 35 from the default.
    // The second row starts with 20 in the cache and ends with 40, which shows that a remote
    // answer overwrites it.
    const Case cases[] = {
        {"reachable, no cache", true, false, ConfigOrigin::Remote, 40, "40"},
        {"reachable, with a cache", true, true, ConfigOrigin::Remote, 40, "40"},
        {"unreachable, with a cache", false, true, ConfigOrigin::Cached, 20, "20"},
        {"unreachable, no cache", false, false, ConfigOrigin::Default, 35, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the cache of one row would leak into the next, and the last row would find
        // the 20 written for the third.
        fs::remove_all(dir / "data");
        if (c.cacheExists) write(cache(), R"({"adsTimer": 20})");
        auto& client = make(c.reachable);
        const auto heard = fetchOnce(client);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].origin, c.origin);
        // Serving the cache still counts as a failed request; the origin tells it apart from
        // having no values at all.
        EXPECT_EQ(heard[0].status, c.origin == ConfigOrigin::Remote ? ConfigRequestStatus::Success
                                                                    : ConfigRequestStatus::Failed);
        EXPECT_EQ(client.getFloat("adsTimer", 35), c.adsTimer);
        if (c.cacheAfter) {
            EXPECT_EQ(Json::parse(read(cache()))["adsTimer"].dump(), c.cacheAfter);
        } else {
            // Falling back to defaults must not create a cache, or the next start would report
            // Cached.
            EXPECT_FALSE(fs::exists(cache()));
        }
    }
}

TEST_F(RemoteConfigTest, TheAnswerComesOnTheMainLoopAfterTheLatencyOfUnscaledTime) {
    auto& client = make(true);
    // With scaled time stopped, the answer can only arrive if the latency is counted in unscaled
    // time.
    world->setTimeScale(0);
    std::vector<std::pair<uint64_t, bool>> heard;
    client.subscribeFetchCompleted([&](const ConfigResponse&) {
        heard.emplace_back(world->time().frameCount, MainThread::isMain());
    });
    // Moves the clock off zero before the fetch, so a due time that ignored the current time would
    // give the wrong frame.
    world->frame(kExactDt);
    client.fetch({}, {}); // at 0.125 s: due at 0.375 s, frame 3
    // These are frames 2 to 6. The latency is exactly two frames of 0.125 s, so no rounding can
    // move the answer to frame 4, and the frames left over would reveal a second answer.
    for (int i = 0; i < 5; ++i) world->frame(kExactDt);
    EXPECT_EQ(heard, (std::vector<std::pair<uint64_t, bool>>{{3, true}}));
}

TEST_F(RemoteConfigTest, AServiceFileInTheDataFolderReplacesTheShippedOne) {
    // The shipped file with 40 is still there, so reading 12.5 shows which of the two wins. 12.5
    // is exact in binary, which allows the plain equality below.
    write(dir / "data" / "remote-config.json", R"({"adsTimer": 12.5})");
    auto& client = make(true);
    EXPECT_EQ(fetchOnce(client).at(0).origin, ConfigOrigin::Remote);
    EXPECT_EQ(client.getFloat("adsTimer", 35), 12.5f);
}

TEST_F(RemoteConfigTest, AFloatReadFallsBackToItsDefault) {
    write(dir / "assets" / "config" / "remote-config.json",
          R"({"adsTimer": "soon", "whole": 7, "half": 0.5})");
    auto& client = make(true);
    // The file already holds 7, but values count only once a fetch has been answered.
    EXPECT_EQ(client.getFloat("whole", 1), 1) << "no answer yet";
    fetchOnce(client);
    EXPECT_EQ(client.getFloat("adsTimer", 35), 35) << "not a number";
    EXPECT_EQ(client.getFloat("missing", 35), 35);
    EXPECT_EQ(client.getFloat("whole", 1), 7);
    EXPECT_EQ(client.getFloat("half", 1), 0.5f);
}

TEST_F(RemoteConfigTest, AnUnreadableCacheOrServiceFileCountsAsNone) {
    // The two files fail differently: the cache is not valid JSON, while the service file parses
    // but is an array. With neither usable, even a reachable client answers Default.
    write(cache(), "{ broken");
    write(dir / "assets" / "config" / "remote-config.json", "[1, 2]");
    auto& client = make(true);
    EXPECT_EQ(fetchOnce(client).at(0).origin, ConfigOrigin::Default);
    EXPECT_TRUE(Log::contains("remote config: cannot read"));
    EXPECT_TRUE(Log::contains("is not an object of values"));
}

TEST_F(RemoteConfigTest, BadFilesAreReportedByFileAndKey) {
    // The shipped service says 40. A broken data-folder service file is reported and the shipped
    // one answers; a broken cache counts as none; a number out of range reads as absent.
    const std::string deep =
        "{\"adsTimer\": " + std::string(30000, '[') + std::string(30000, ']') + "}";
    struct Case {
        const char* name;
        std::string override; // DATA/remote-config.json, empty for none
        std::string cache;    // the cache, empty for none
        bool reachable;
        ConfigOrigin origin;
        float adsTimer;   // read with the default 35
        const char* says; // in an error line naming the file; nullptr: no error
        const char* file; // "override", "cache"
    };
    // Where a number fails decides what is lost. 1e999 overflows while parsing, so the whole
    // override is dropped and the shipped 40 answers. 1e30 parses, so the override stays in use
    // and only its key reads as absent, giving 35.
    const Case cases[] = {
        {"override nested 30,000 deep", deep, "", true, ConfigOrigin::Remote, 40,
         "nested deeper than 32 levels", "override"},
        {"override not an object", "[35]", "", true, ConfigOrigin::Remote, 40, "is not an object",
         "override"},
        {"override with a syntax error", "{\"adsTimer\": ", "", true, ConfigOrigin::Remote, 40,
         "cannot read", "override"},
        {"huge timer", R"({"adsTimer": 1e30})", "", true, ConfigOrigin::Remote, 35, "adsTimer",
         "override"},
        {"infinite timer", R"({"adsTimer": 1e999})", "", true, ConfigOrigin::Remote, 40,
         "number overflow", "override"},
        {"very negative timer", R"({"adsTimer": -1e6})", "", true, ConfigOrigin::Remote, 35,
         "adsTimer", "override"},
        {"a timer of 0 or less is a value", R"({"adsTimer": -3})", "", true, ConfigOrigin::Remote,
         -3, nullptr, ""},
        {"timer of the wrong kind", R"({"adsTimer": [1]})", "", true, ConfigOrigin::Remote, 35,
         nullptr, ""},
        {"cache nested 30,000 deep", "", deep, false, ConfigOrigin::Default, 35,
         "nested deeper than 32 levels", "cache"},
        {"cache with a huge timer", "", R"({"adsTimer": 3e38})", false, ConfigOrigin::Cached, 35,
         "adsTimer", "cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        // The error count below must cover this case alone.
        Log::clear();
        if (!c.override.empty()) write(dir / "data" / "remote-config.json", c.override);
        if (!c.cache.empty()) write(cache(), c.cache);
        auto& client = make(c.reachable);
        const auto heard = fetchOnce(client);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].origin, c.origin);
        EXPECT_EQ(client.getFloat("adsTimer", 35), c.adsTimer);
        // Gathered after both the fetch and the read, so an error logged by either one is counted.
        std::vector<std::string> errors;
        for (auto& l : Log::lines())
            if (l.rfind("error:", 0) == 0) errors.push_back(l);
        if (!c.says) {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // One bad file or value must give a single error line, and the assertion also protects the
        // indexing below.
        ASSERT_EQ(errors.size(), 1u);
        const fs::path file =
            std::string(c.file) == "cache" ? cache() : dir / "data" / "remote-config.json";
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

TEST_F(RemoteConfigTest, EverySubscriberHearsEveryAnswerInOrder) {
    auto& client = make(false);
    std::vector<std::string> heard;
    client.subscribeFetchCompleted([&](const ConfigResponse& r) {
        heard.push_back("a " + std::string(configOriginName(r.origin)));
    });
    client.subscribeFetchCompleted([&](const ConfigResponse& r) {
        heard.push_back("b " + std::string(configOriginName(r.origin)));
    });
    // Both fetches start in the same frame and fall due together, yet neither is merged into the
    // other. The first answer reaches a and b before the second does, hence a, b, a, b and not a,
    // a, b, b.
    client.fetch({}, {});
    client.fetch({}, {});
    for (int i = 0; i < 4; ++i) world->frame(kExactDt);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"a Default", "b Default", "a Default", "b Default"}));
}

TEST(RemoteConfigShippedFile, HoldsTheAdsTimer) {
    // The environment variable takes precedence over the folder compiled in. The absolute path in
    // the message helps when a relative one is resolved from an unexpected working directory.
    const char* env = std::getenv("FL_ASSETS");
    const fs::path assets = env ? fs::path(env) : fs::path(FL_ASSETS_DIR);
    ASSERT_TRUE(fs::exists(assets / "config" / "remote-config.json")) << fs::absolute(assets);
    const Json j = Json::parseFile(assets / "config" / "remote-config.json");
    EXPECT_EQ(j.at("adsTimer"), 35);
}

} // namespace
} // namespace fl
