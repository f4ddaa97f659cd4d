/*
 * Gathers the visible banners of whichever ad networks the world has into one list, each with its
 * canvas rect. The second network's sizes and positions are first translated into the main
 * network's types, so bannerRect does the arithmetic for both. Entries are overwritten in place,
 * and the list is cut to length at the end.
 */
#include "platform/uidraw/AdLayout.h"

#include "platform/adnetworks/BannerView.h"
#include "platform/adnetworks/MainAdNetwork.h"
#include "platform/adnetworks/SecondAdNetwork.h"
#include "platform/core/World.h"

namespace fl {

AdScreen* AdLayout::screen(World& world) {
    if (auto* main = world.service<MainAdNetwork>()) return &main->screen();
    if (auto* second = world.service<SecondAdNetwork>()) return &second->screen();
    return nullptr;
}

glm::vec4 AdLayout::bannerRect(AdSize size, AdPosition position, int x, int y) {
    // A negative width means the whole canvas width. A 320 x 90 banner becomes 840 x 236.25, so
    // centred it starts at x 540 and at the bottom at y 843.75.
    const float w = size.width < 0 ? 1920.0f : size.width * kPixelsPerDp;
    const float h = size.height * kPixelsPerDp;
    const float cx = (1920 - w) / 2, right = 1920 - w, bottom = 1080 - h;
    switch (position) {
    case AdPosition::Top:
        return {cx, 0, w, h};
    case AdPosition::Bottom:
        return {cx, bottom, w, h};
    case AdPosition::TopLeft:
        return {0, 0, w, h};
    case AdPosition::TopRight:
        return {right, 0, w, h};
    case AdPosition::BottomLeft:
        return {0, bottom, w, h};
    case AdPosition::BottomRight:
        return {right, bottom, w, h};
    case AdPosition::Center:
        return {cx, (1080 - h) / 2, w, h};
    case AdPosition::Custom:
        return {x * kPixelsPerDp, y * kPixelsPerDp, w, h};
    }
    return {cx, bottom, w, h};
}

std::vector<AdLayout::Banner> AdLayout::banners(World& world) {
    Reused reuse;
    banners(world, reuse);
    // A member of a local is not moved on return by itself; without std::move the list would be
    // copied.
    return std::move(reuse.list);
}

void AdLayout::Reused::drop() {
    views.clear();
    // The entries stay, and their strings keep their memory; only the hold on the banners is given
    // up.
    for (Banner& b : list) b.view.reset();
}

const std::vector<AdLayout::Banner>& AdLayout::banners(World& world, Reused& reuse) {
    std::vector<Banner>& out = reuse.list;
    size_t n = 0;
    // Reuses an old entry before growing the list. Growing may move the entries, so each one is
    // filled before the next is asked for.
    auto next = [&]() -> Banner& {
        if (n == out.size()) out.emplace_back();
        return out[n++];
    };
    if (auto* main = world.service<MainAdNetwork>()) {
        main->banners(reuse.views);
        for (const auto& view : reuse.views)
            if (view->visible()) {
                Banner& b = next();
                b.rect = bannerRect(view->size(), view->position(), view->x(), view->y());
                b.network = "main";
                b.label = "Ad - main network banner ";
                b.label += view->unitId();
                b.view = view;
            }
        // A visible banner is now held by its list entry; hidden ones are let go here.
        reuse.views.clear();
    }
    if (auto* second = world.service<SecondAdNetwork>(); second && second->bannerVisible()) {
        AdSize size = AdSize::banner();
        switch (second->bannerSize()) {
        case SecondBannerSize::Banner:
            break;
        case SecondBannerSize::Large:
            size = {AdSize::Kind::Banner, 320, 90};
            break;
        case SecondBannerSize::Rectangle:
            size = AdSize::mediumRectangle();
            break;
        case SecondBannerSize::Smart:
            size = AdSize::smartBanner();
            break;
        }
        const AdPosition at = second->bannerPosition() == SecondBannerPosition::Top
                                  ? AdPosition::Top
                                  : AdPosition::Bottom;
        Banner& b = next();
        b.rect = bannerRect(size, at);
        b.network = "second";
        b.label = "Ad - second network banner";
        // This entry may have held a main network banner in an earlier call, so the old view has
        // to be cleared.
        b.view = nullptr;
    }
    out.resize(n);
    return out;
}

} // namespace fl
