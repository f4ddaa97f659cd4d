/*
 * Opens addresses through the world's Device, building the store address from the app's own
 * identifier.
 */
#include "game/state/StoreLinks.h"

#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

std::string StoreLinks::storePageAddress(const World& world) {
    return "market://details?id=" + world.get<Device>().appIdentifier();
}

void StoreLinks::openStorePage(World& world) {
    world.get<Device>().openAddress(storePageAddress(world));
}

bool StoreLinks::rateUs(World& world) {
    // Any value but 0 lets the page open, negative ones included.
    if (world.get<PrefStore>().getInt("RateUs") == 0) return false;
    openStorePage(world);
    return true;
}

void StoreLinks::openDeveloperPage(World& world, const std::string& address) {
    world.get<Device>().openAddress(address);
}

} // namespace fl
