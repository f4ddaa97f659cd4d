// The scene loader with parts, and `firelane check-scenes` on the same file. The input is a scene
// file; with "\n@@PART@@\n" in it the part after is the part file "parts/fuzz.json" beside it (the
// shipped parts are there too). A scene that passes the check is built into a world, which must
// not fail; the checker never throws, and it names every file the game refuses. A scene with
// choices that passes reads and builds with each choice alone too.
#include "app/Game.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/render/RenderDataCheck.h"
#include "platform/scene/ComponentCatalog.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    // An asset folder of one scene file; the shipped parts, models and textures beside it.
    static const auto assets = [] {
        const auto dir = fl::fuzz::freshDir("scene-assets");
        std::error_code ec;
        std::filesystem::create_directories(dir / "scenes", ec);
        std::filesystem::copy(fl::fuzz::assets() / "scenes" / "parts", dir / "scenes" / "parts",
                              std::filesystem::copy_options::recursive, ec);
        for (const char* shared : {"models", "textures"})
            std::filesystem::create_directory_symlink(fl::fuzz::assets() / shared, dir / shared,
                                                      ec);
        fl::Game::registerTypes();
        return dir;
    }();
    static const auto scenes = assets / "scenes";
    static const fl::ComponentCatalog catalog;
    bool withPart = false;
    auto [scene, part] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@PART@@\n", &withPart);
    std::error_code ec;
    std::filesystem::remove(scenes / "parts" / "fuzz.json", ec);
    if (withPart) fl::fuzz::writeFile(scenes / "parts" / "fuzz.json", part);
    fl::fuzz::writeFile(scenes / "fuzz.json", scene);

    // The checker reads the file as the game does: what the game refuses, it names.
    const auto problems = fl::checkScenes(assets);
    (void)fl::checkRenderData(assets);

    std::string error;
    auto file = fl::SceneFile::parse(scene, "fuzz.json", catalog, error, scenes);
    if (!file) {
        if (error.empty() || problems.empty()) __builtin_trap();
        return 0;
    }
    fl::World world;
    world.replaceScene(file->sceneName(), [&] { fl::SceneBuilder::build(world, *file); });
    // A scene that reads with all its choices reads with any one of them alone, or none.
    for (int choice = 0; choice <= 3 && !file->chosenBy().empty(); ++choice) {
        auto one = fl::SceneFile::parse(scene, "fuzz.json", catalog, error, scenes, choice);
        if (!one) __builtin_trap();
        world.replaceScene(one->sceneName(), [&] { fl::SceneBuilder::build(world, *one); });
    }
    return 0;
}
