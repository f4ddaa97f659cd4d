#pragma once
#include <string>

namespace fl {

class World;

// The links out of the game that several screens offer: this game's store page (to rate it) and
// the developer's page of other games. Each opens through the world's Device.
class StoreLinks {
  public:
    // "market://details?id=" and the app id.
    static std::string storePageAddress(const World& world);
    // Opens the store page.
    static void openStorePage(World& world);
    // Opens the store page only once the player may be asked to rate the game (the "RateUs" key
    // is set and not 0); true when it opened.
    static bool rateUs(World& world);
    // Opens the developer's page, the address the screen has from its scene.
    static void openDeveloperPage(World& world, const std::string& address);
};

} // namespace fl
