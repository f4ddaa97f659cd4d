/*
 * Holds a banner's fixed settings and its locked state, and forwards loads and clicks to the
 * network core through a weak pointer, so a view does not keep the network alive.
 */
#include "platform/adnetworks/BannerView.h"

#include "platform/adnetworks/MainNetworkCore.h"
#include "platform/core/Log.h"

namespace fl {

BannerView::BannerView(std::weak_ptr<MainNetworkCore> core, std::string unitId, AdSize size,
                       AdPosition position, int x, int y)
    : core_(std::move(core)), unitId_(std::move(unitId)), size_(size), position_(position), x_(x),
      y_(y) {}

void BannerView::load(const AdRequest& request) {
    // With the core gone, neither loaded nor loadFailed follows. shared_from_this() needs the view
    // to be owned by a shared_ptr.
    if (auto core = core_.lock()) core->loadBanner(shared_from_this(), request);
}

void BannerView::destroy() {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        destroyed_ = true;
        // Changed under the same lock as destroyed_, so no reader finds a destroyed view visible.
        visible_ = false;
    }
    Log::info("ad: banner " + unitId_ + " destroyed");
}

bool BannerView::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

bool BannerView::visible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

void BannerView::click() {
    if (auto core = core_.lock()) core->clickBanner(shared_from_this());
}

} // namespace fl
