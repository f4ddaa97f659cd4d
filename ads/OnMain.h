#pragma once
#include "ads/GoogleAdMobController.h"
#include "platform/core/MainThread.h"

#include <utility>

namespace fl {

// Hands `step` to the main loop. It runs there inside the dispatch guard, and only while the
// controller still exists. Any thread; the Ref is only resolved on the main loop.
template <class F> void onMain(const Ref<GoogleAdMobController>& self, const char* op, F step) {
    MainThread::post([self, op, step = std::move(step)]() mutable {
        if (GoogleAdMobController* c = self.tryGet()) c->world().guard(c, op, [&] { step(*c); });
    });
}

} // namespace fl
