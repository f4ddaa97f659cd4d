// The scene loader with parts. The input is a scene file; with "\n@@PART@@\n" in it the part
// after is the part file "parts/fuzz.json" beside it (the shipped parts are there too). A scene
// that passes the check is built into a world, which must not fail.
#include "app/Game.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    static const auto scenes = [] {
        const auto dir = fl::fuzz::freshDir("scenes");
        std::filesystem::copy(fl::fuzz::assets() / "scenes" / "parts", dir / "parts",
                              std::filesystem::copy_options::recursive);
        fl::Game::registerTypes();
        return dir;
    }();
    static const fl::ComponentCatalog catalog;
    bool withPart = false;
    auto [scene, part] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@PART@@\n", &withPart);
    std::error_code ec;
    std::filesystem::remove(scenes / "parts" / "fuzz.json", ec);
    if (withPart) fl::fuzz::writeFile(scenes / "parts" / "fuzz.json", part);
    std::string error;
    auto file = fl::SceneFile::parse(scene, "fuzz.json", catalog, error, scenes);
    if (!file) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    fl::World world;
    world.replaceScene(file->sceneName(), [&] { fl::SceneBuilder::build(world, *file); });
    return 0;
}
