#pragma once
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/World.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fl::adtest {

using test::kExactDt;

// What a callback saw: what happened, in which frame, and whether it ran on the main thread.
struct Seen {
    std::string what;
    uint64_t frame;
    bool onMain;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.what << ", frame " << s.frame << (s.onMain ? ", main" : ", sdk") << "}";
}

// A world with the sandboxes on one screen, stepped at kExactDt. Callbacks append to `seen` without
// a lock: the main loop waits for the network's thread each frame, and that handshake is what makes
// it safe (ThreadSanitizer checks it).
class AdWorld {
  public:
    explicit AdWorld(const nlohmann::json& config, uint64_t seed = 1, bool withMain = true,
                     bool withSecond = false) {
        Log::setQuiet(true);
        Log::clear();
        world = std::make_unique<World>();
        screen = std::make_shared<AdScreen>();
        const AdNetworkConfig c = AdNetworkConfig::fromText(config.dump(), "test config");
        // The second network goes first, so that the main network hears of a close of the
        // second network's ad in the same frame.
        if (withSecond) second = &world->add(std::make_unique<SecondAdNetwork>(screen, c, seed));
        if (withMain) main = &world->add(std::make_unique<MainAdNetwork>(screen, c, seed));
        screen->subscribeFocus([this](bool focus) { note(focus ? "focus" : "no focus"); });
        if (main)
            main->appStateChanged().subscribe(
                [this](const AppState& s) { note("app " + std::string(appStateName(s))); });
    }

    ~AdWorld() { world.reset(); } // the networks stop before what their callbacks touch goes

    void note(std::string what) {
        seen.push_back({std::move(what), world->time().frameCount, MainThread::isMain()});
    }
    std::function<void()> noting(std::string what) {
        return [this, what] { note(what); };
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->frame(kExactDt);
    }
    uint64_t frame() const { return world->time().frameCount; }

    // Seen since `from`, by name only.
    std::vector<std::string> names(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < seen.size(); ++i) out.push_back(seen[i].what);
        return out;
    }
    const Seen* find(const std::string& what) const {
        for (auto& s : seen)
            if (s.what == what) return &s;
        return nullptr;
    }

    std::vector<Seen> seen;
    std::shared_ptr<AdScreen> screen;
    std::unique_ptr<World> world;
    MainAdNetwork* main = nullptr;
    SecondAdNetwork* second = nullptr;
};

} // namespace fl::adtest
