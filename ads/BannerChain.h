#pragma once
#include "platform/adnetworks/AdTypes.h"
#include "platform/core/List.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace fl {

class BannerView;
class GoogleAdMobController;
class MainAdNetwork;

// One banner view of the main network and its list of unit ids, tried in order: a failed load
// moves the index on and requests again with the same placement, until the list is used up.
// The index stays moved for the rest of the run. The standard banner and the loading ad are
// each one of these; they differ in their texts and in whether they report to analytics.
// Main loop only, but for the view's handlers, which hand their work to the main loop.
class BannerChain {
  public:
    struct Texts {
        const char* name;      // "Admob Banner": the start of every status line
        const char* allFailed; // the line once every id has failed
        bool analytics;        // failures and openings become ad events
        const char* op;        // "banner": names the handlers in error lines
    };
    // Makes the view for one unit id, with the size and placement of the request.
    using Place = std::function<std::shared_ptr<BannerView>(MainAdNetwork&, const std::string&)>;

    // The list, the index and the view are the controller's fields; the chain works on them.
    BannerChain(GoogleAdMobController& owner, Texts texts, List<std::string>& ids, int& index,
                std::shared_ptr<BannerView>& view);

    // Destroys the view of this kind, makes the next one at the current id and loads it.
    void request(Place place);
    void destroy(); // no-op without a live view

  private:
    void watch(BannerView& view, const Place& place);
    // An event of `view` is acted on only while it is the chain's live view: one that was
    // replaced or hidden since it raised the event must not move the chain or touch the new one.
    bool current(const std::weak_ptr<BannerView>& from) const;
    void loadFailed(const Place& place, const AdError& error);
    void status(const char* what) const;

    const char* op(int event) const { return ops_[static_cast<size_t>(event)].c_str(); }

    GoogleAdMobController& owner_;
    const Texts texts_;
    std::array<std::string, 7> ops_;
    List<std::string>& ids_;
    int& index_;
    std::shared_ptr<BannerView>& view_;
};

} // namespace fl
