// SDL2 comes in only with the window or the sound card: a headless run never maps it.
#include "platform/sdl/SdlLibrary.h"
#include "tests/support/GameBinary.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SdlOnDemand, AHeadlessMissionLoadsNoSdlAndTheWindowDoes) {
    fl::test::TempDir tmp{"sdl"};
    const std::string data = "'" + (tmp.path() / "data").string() + "'";
    // The dynamic loader names every library it opens, the ones dlopen brings in included.
    auto headless = fl::test::runGame(
        "--headless --data-dir " + data + " --scene 'Game Play' --seconds 0.5", "LD_DEBUG=libs");
    ASSERT_EQ(headless.status, 0) << headless.out;
    ASSERT_NE(headless.out.find("libBulletDynamics"), std::string::npos)
        << "LD_DEBUG printed nothing: the check below would prove nothing\n"
        << headless.out.substr(0, 2000);
    EXPECT_EQ(headless.out.find("libSDL2"), std::string::npos);
    EXPECT_EQ(headless.out.find("libX11"), std::string::npos);
    EXPECT_EQ(headless.out.find("libpulse"), std::string::npos);

    // The window asks SDL for a window with a GL context at once (the dummy driver has none, so
    // it stops there, without starting a renderer): SDL is loaded the moment it is needed.
    auto window = fl::test::runGame("--window --data-dir " + data + " --seconds 0.2",
                                    "LD_DEBUG=libs SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(window.status, 1) << window.out.substr(0, 2000);
    EXPECT_NE(window.out.find("libSDL2"), std::string::npos);
    EXPECT_NE(window.out.find("the game's window cannot open"), std::string::npos);
    EXPECT_EQ(window.out.find("SDL2 cannot be loaded"), std::string::npos);
}

TEST(SdlOnDemand, ALibraryThatCannotBeOpenedSaysWhichAndHow) {
    void* handle = nullptr;
    std::string error;
    EXPECT_FALSE(fl::SdlLibrary::tryOpen("libfl-no-such-sdl.so.0", handle, error));
    EXPECT_EQ(handle, nullptr);
    EXPECT_NE(error.find("libfl-no-such-sdl.so.0"), std::string::npos) << error;
    EXPECT_NE(error.find("libsdl2"), std::string::npos) << error;
}

} // namespace
