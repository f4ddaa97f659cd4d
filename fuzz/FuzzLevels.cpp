// The level data: the input is assets/levels/levels.json; every level that loads is planned and
// built into road samples.
#include "fuzz/FuzzSupport.h"
#include "game/mission/LevelData.h"
#include "platform/core/EngineError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    static const auto dir = fl::fuzz::freshDir("levels");
    const auto file = dir / "levels.json";
    fl::fuzz::writeFile(file, fl::fuzz::text(data, size));
    try {
        for (const auto& level : fl::loadLevelFile(file)) {
            const auto plan = fl::planLevel(level);
            volatile float l = plan.length();
            (void)l;
        }
    } catch (const fl::EngineError&) {
    }
    return 0;
}
