#pragma once
#include "platform/adnetworks/AdEvent.h"
#include "platform/adnetworks/AdTypes.h"

#include <memory>
#include <mutex>
#include <string>

namespace fl {

class MainNetworkCore;

// A banner view of the main network. The network displays it as soon as a load fills and until
// it is destroyed; nobody has to ask for it to be shown. Its events come on the network's
// thread. Any thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; } // Custom: at x(), y()
    int x() const { return x_; }
    int y() const { return y_; }

    // Results arrive as loaded or loadFailed. A destroyed view loads nothing.
    void load(const AdRequest& request);
    // Takes the banner off the screen; events not yet raised are dropped. Idempotent.
    void destroy();
    bool destroyed() const;
    bool visible() const; // loaded and not destroyed

    // The player taps the banner: clicked, then its page opens full screen (opened) and closes
    // after its configured time or the close control (closed).
    void click();

    AdEvent<> loaded;
    AdEvent<AdError> loadFailed;
    AdEvent<> impressionRecorded;
    AdEvent<> clicked;
    AdEvent<> opened; // its page took the full screen
    AdEvent<> closed;
    AdEvent<AdValue> paid;

  private:
    friend class MainNetworkCore;
    BannerView(std::weak_ptr<MainNetworkCore> core, std::string unitId, AdSize size,
               AdPosition position, int x, int y);

    const std::weak_ptr<MainNetworkCore> core_;
    const std::string unitId_;
    const AdSize size_;
    const AdPosition position_;
    const int x_, y_;

    mutable std::mutex mutex_;
    bool destroyed_ = false;
    bool visible_ = false;
    bool pageUp_ = false;
    uint64_t pageToken_ = 0;
};

} // namespace fl
