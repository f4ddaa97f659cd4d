#include "game/settings/StoredGraphics.h"

#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSettings.h"

#include <variant>

namespace fl {

bool applyStoredGraphics(const PrefStore& prefs, RenderSettings& settings) {
    if (prefs.hasKey("Shadow"))
        settings.setShadows(prefInRange(prefs, "Shadow", 1, 0, 1) == 0
                                ? ShadowQuality::Off
                                : ShadowQuality::HardAndSoft);
    const PrefStore::Value* quality = prefs.find("Quality");
    if (!quality) return false;
    const int level = prefInRange(prefs, "Quality", settings.qualityLevel(), 0,
                                  RenderSettings::kQualityLevels - 1);
    // A value of another kind holds no level at all: the machine picks one, as on a first start.
    if (!std::holds_alternative<int>(*quality)) return false;
    settings.chooseQualityLevel(level);
    return true;
}

} // namespace fl
