#pragma once
#include "platform/adnetworks/AdEvent.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fl {

// The phone's screen as the ad networks see it, shared by both networks: at most one full-screen
// ad is up at a time, and while one is up the game has lost the focus (input is held, the app is
// in the background) until the ad closes. The runner subscribes to the focus notification to
// pause and resume the world; the input layer asks fullScreenAdShowing(). Any thread.
class AdScreen {
  public:
    struct ShownAd {
        std::string network; // "main", "second"
        std::string format;  // "interstitial", "rewarded-video", "banner" (its page), ...
        std::string unitId;  // empty for the second network
    };
    // How the network that put an ad up reacts to the player's close and tap.
    struct Controls {
        std::function<void()> close;
        std::function<void()> click;
    };

    bool fullScreenAdShowing() const;
    std::optional<ShownAd> shownAd() const;
    // The player's close control (the play-script action `close-ad`). The network reports the
    // close at its next update. False when no full-screen ad is up.
    bool closeShownAd();
    // The player taps the ad on screen.
    void clickShownAd();

    // Headless runs let shown ads close by themselves after their configured time (the
    // default); a windowed run may leave closing to the player.
    bool autoClose() const;
    void setAutoClose(bool autoClose);

    // The app has the focus when no full-screen ad is up and the player has not left it.
    bool hasFocus() const;
    // The player left the app or came back (window focus, home button; tests).
    void setBackgrounded(bool backgrounded);
    // Main loop: each change of focus, in order, raised from the networks' update.
    void subscribeFocus(std::function<void(bool hasFocus)> handler);
    // Main loop: raises the changes since the last call. The networks call it in update().
    void deliverFocusChanges();

    // For the networks. present() puts an ad up and returns its token, or nothing when another
    // ad is up. dismiss() takes it down again; a stale token does nothing.
    std::optional<uint64_t> present(ShownAd ad, Controls controls);
    void dismiss(uint64_t token);
    bool isUp(uint64_t token) const;
    // Called at once, on the thread that changed the focus, outside every lock of the screen.
    void watchFocus(std::function<void(bool hasFocus)> watcher);

  private:
    bool focusLocked() const { return !current_ && !backgrounded_; }
    void changed(bool before, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    struct Current {
        uint64_t token;
        ShownAd ad;
        Controls controls;
    };
    std::optional<Current> current_;
    uint64_t nextToken_ = 1;
    bool backgrounded_ = false;
    bool autoClose_ = true;
    std::vector<bool> pendingFocus_;
    std::vector<std::function<void(bool)>> watchers_;
    AdEvent<bool> focusChanged_;
};

} // namespace fl
