/*
 * Keeps one coin counter alive through the static Instance and mirrors the stored total on its
 * label. Changes go to the preference store first and the label is then read back from it, so the
 * two agree.
 */
#include "game/presentation/CurrencyManager.h"

#include "game/state/Coins.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Label.h"

#include <string>

namespace fl {

void CurrencyManager::describe(Schema<CurrencyManager>& s) {
    s.field("CurrencyText", &CurrencyManager::CurrencyText);
    s.op("UpdateCurrencyAmount", &CurrencyManager::UpdateCurrencyAmount);
}

void CurrencyManager::onCreate() {
    if (Instance && Instance.tryGet() != this) {
        world().destroy(object());
        return;
    }
    Instance = this;
}

void CurrencyManager::onStart() {
    show();
}

void CurrencyManager::UpdateCurrencyAmount(int Amount) {
    addCoins(world().get<PrefStore>(), Amount);
    // Must follow addCoins(), or the label would show the old total.
    show();
}

void CurrencyManager::show() {
    CurrencyText->setText(std::to_string(world().get<PrefStore>().getInt("TotalEarning", 0)));
}

} // namespace fl
