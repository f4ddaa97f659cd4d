#pragma once

namespace fl {
// Registers the advertising behaviours with the class registry.
void registerAdsTypes();
} // namespace fl
