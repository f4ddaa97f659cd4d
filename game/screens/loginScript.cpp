/*
 * Opens the profile dialog, tracks the picked avatar in avatarCount and writes name and avatar to
 * the store on confirmation. storeName saves the name and then finishes through okAvatarDialogue,
 * which controls can also call alone to confirm just the avatar.
 */
#include "game/screens/loginScript.h"

#include "game/state/PrefRange.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace fl {

void loginScript::onCreate() {
    auto& prefs = world().get<PrefStore>();
    const int login = prefs.getInt("login");
    loginDialogue->setActive(true);
    if (login != 0) {
        displayField->setText(prefs.getString("playerName"));
        showAvatar(prefInRange(prefs, "userAvatar", 0, 0, avatarAll.count() - 1));
    }
    // Matches the initial avatarCount of 0, so the marked avatar is the one saved if none is
    // picked.
    highlight(0);
}

void loginScript::onFrame() {
    // Checked every frame, and the only guard against an empty name: storeName takes the text as
    // it is.
    okButton->setInteractable(!typedText().empty());
}

std::string loginScript::typedText() const {
    return inputField->get<Label>().text;
}

void loginScript::highlight(int index) {
    for (auto& hover : avatarHovers) hover->get<Image>().enabled = false;
    avatarHovers[index]->get<Image>().enabled = true;
}

void loginScript::showAvatar(int index) {
    displayAvatar->setSprite(avatarAll[index]->get<Image>().sprite);
}

void loginScript::avatar1(int temp) {
    highlight(temp);
    avatarCount = temp;
}

void loginScript::storeName() {
    userName = typedText();
    displayField->setText(userName);
    world().get<PrefStore>().setString("playerName", userName);
    okAvatarDialogue();
}

void loginScript::okAvatarDialogue() {
    auto& prefs = world().get<PrefStore>();
    prefs.setInt("userAvatar", avatarCount);
    loginDialogue->setActive(false);
    // Read back through the range check, so an index past the avatar list shows the nearest valid
    // picture.
    showAvatar(prefInRange(prefs, "userAvatar", 0, 0, avatarAll.count() - 1));
    // From now on onCreate prefills the display from the store.
    prefs.setInt("login", 1);
}

void loginScript::describe(Schema<loginScript>& s) {
    s.field("loginDialogue", &loginScript::loginDialogue)
        .field("inputField", &loginScript::inputField)
        .field("displayAvatar", &loginScript::displayAvatar)
        .field("displayField", &loginScript::displayField)
        .field("avatarAll", &loginScript::avatarAll)
        .field("avatarHovers", &loginScript::avatarHovers)
        .field("okButton", &loginScript::okButton);
    s.op("avatar1", &loginScript::avatar1)
        .op("storeName", &loginScript::storeName)
        .op("okAvatarDialogue", &loginScript::okAvatarDialogue);
}

} // namespace fl
