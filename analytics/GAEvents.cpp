/*
 * Initialises the game-flow analytics service when the behaviour starts, and sends one fixed
 * design event when asked to.
 */
#include "analytics/GAEvents.h"

#include "platform/analyticssvc/AnalyticsService.h"

namespace fl {

void GAEvents::describe(Schema<GAEvents>& s) {
    s.op("EventTest", &GAEvents::EventTest);
}

void GAEvents::onStart() {
    world().get<AnalyticsService>().initialize();
}

void GAEvents::EventTest() {
    world().get<AnalyticsService>().designEvent("GA Is Working Properly");
}

} // namespace fl
