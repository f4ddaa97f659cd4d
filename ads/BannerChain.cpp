/*
 * Keeps one banner view alive at a time and walks through a list of unit ids when loads fail.
 * request replaces the view, subscribes to its events and starts the load; a failure comes back
 * through watch to loadFailed, which advances the index and calls request again with the same
 * placement. Events are handled on the main loop and dropped if their view is no longer the live
 * one. The list, the index and the view belong to the controller and are reached by reference.
 */
#include "ads/BannerChain.h"

#include "ads/GoogleAdMobController.h"
#include "ads/OnMain.h"
#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/analyticssvc/AnalyticsService.h"
#include "platform/core/Log.h"

namespace fl {
namespace {
// The values index kEventNames and ops_, so the enumerators, the names and the array's size of 7
// must change together.
enum Event { Loaded, LoadFailed, Impression, Clicked, Opened, Closed, Paid };
constexpr const char* kEventNames[] = {"loaded", "load failed", "impression", "clicked",
                                       "opened", "closed",      "paid"};
} // namespace

BannerChain::BannerChain(GoogleAdMobController& owner, Texts texts, List<std::string>& ids,
                         int& index, std::shared_ptr<BannerView>& view)
    : owner_(owner), texts_(texts), ids_(ids), index_(index), view_(view) {
    // Built once, because op() hands out pointers into these strings. With the op text "banner",
    // LoadFailed gives "banner load failed".
    for (size_t i = 0; i < ops_.size(); ++i) ops_[i] = std::string(texts.op) + " " + kEventNames[i];
}

void BannerChain::status(const char* what) const {
    GoogleAdMobController::PrintStatus(std::string(texts_.name) + " ad " + what);
}

// Needs a non-empty list, since the id is read without a check. The placement is taken by value,
// so it does not depend on the old view's handlers, which hold copies of their own.
void BannerChain::request(Place place) {
    GoogleAdMobController::PrintStatus(std::string("Requesting ") + texts_.name + " ad.");
    destroy();
    view_ = place(owner_.network(), ids_[static_cast<size_t>(index_)]);
    // Subscribing comes before load, so no result can arrive unheard.
    watch(*view_, place);
    view_->load(owner_.CreateAdRequest());
}

void BannerChain::destroy() {
    if (view_ && !view_->destroyed()) view_->destroy();
}

// destroy() leaves view_ set, so comparing pointers is not enough: a hidden banner is still view_
// and is told apart by destroyed().
bool BannerChain::current(const std::weak_ptr<BannerView>& from) const {
    const auto v = from.lock();
    return v && v == view_ && !v->destroyed();
}

void BannerChain::watch(BannerView& view, const Place& place) {
    // The handlers hold their view weakly (the view owns them) and find the chain through the
    // controller, so nothing runs once the controller is gone.
    const Ref<GoogleAdMobController> self(owner_);
    const std::weak_ptr<BannerView> from = view.weak_from_this();
    // Wraps a step for one event. The arguments are copied into the posted work, and current() is
    // asked when that work runs, not when the event is raised, since the view may be replaced in
    // between.
    auto on = [this, self, from](int event, auto step) {
        return [this, self, from, event, step](const auto&... args) {
            onMain(self, op(event), [this, from, step, args...](GoogleAdMobController&) {
                if (current(from)) step(args...);
            });
        };
    };
    view.loaded.subscribe(on(Loaded, [this] { status("loaded."); }));
    view.loadFailed.subscribe(
        on(LoadFailed, [this, place](const AdError& e) { loadFailed(place, e); }));
    view.impressionRecorded.subscribe(
        on(Impression, [this] { status("recorded an impression."); }));
    view.clicked.subscribe(on(Clicked, [this] { status("recorded a click."); }));
    view.opened.subscribe(on(Opened, [this] {
        status("opening.");
        if (texts_.analytics)
            owner_.adEvent(AnalyticsAdAction::Clicked, AnalyticsAdType::Banner,
                           ids_[static_cast<size_t>(index_)]);
    }));
    view.closed.subscribe(on(Closed, [this] { status("closed."); }));
    view.paid.subscribe(on(Paid, [this](const AdValue& v) {
        GoogleAdMobController::PrintStatus(GoogleAdMobController::paidStatus(
            std::string(texts_.name) + " ad received a paid event.", v));
    }));
}

void BannerChain::loadFailed(const Place& place, const AdError& error) {
    GoogleAdMobController::PrintStatus(std::string(texts_.name) +
                                       " ad failed to load with error: " + error.message);
    // With three ids, a failure at index 0 requests index 1; a failure at index 2 finds 2 < 2
    // false, logs the final line and leaves the index at 2, where the next request starts.
    if (index_ < ids_.count() - 1) {
        ++index_;
        request(place);
    } else {
        Log::info(texts_.allFailed);
    }
    // Read after the index moved: the identifier now being tried, or the last one.
    if (texts_.analytics)
        owner_.adEvent(AnalyticsAdAction::FailedShow, AnalyticsAdType::Banner,
                       ids_[static_cast<size_t>(index_)]);
}

} // namespace fl
