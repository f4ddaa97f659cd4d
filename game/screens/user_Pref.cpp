/*
 * Fills the profile display once, at start; a profile confirmed later in the same scene does not
 * reach it through this class.
 */
#include "game/screens/user_Pref.h"

#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace fl {

void user_Pref::onStart() {
    auto& prefs = world().get<PrefStore>();
    displayField->setText(prefs.getString("playerName", "You"));
    // Indices start at 0, so the fallback 1 is the second avatar.
    const int avatar = prefInRange(prefs, "userAvatar", 1, 0, avatarAll.count() - 1);
    displayAvatar->setSprite(avatarAll[avatar]->get<Image>().sprite);
}

void user_Pref::describe(Schema<user_Pref>& s) {
    s.field("avatarAll", &user_Pref::avatarAll)
        .field("displayAvatar", &user_Pref::displayAvatar)
        .field("displayField", &user_Pref::displayField);
}

} // namespace fl
