#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Button;
class Image;
class Label;

// The player-profile dialog: a name typed into the input and an avatar picked from a row; the
// confirmed profile goes to the store and to the profile display.
class loginScript : public Behaviour {
  public:
    Ref<SceneObject> loginDialogue;
    std::string userName;
    Ref<SceneObject> inputField; // carries the label that holds the typed text
    Ref<Image> displayAvatar;
    Ref<Label> displayField;
    List<Ref<SceneObject>> avatarAll;
    List<Ref<SceneObject>> avatarHovers;
    int avatarCount = 0;
    Ref<Button> okButton;

    // The dialog opens on every creation, prefilled once a profile was confirmed.
    void onCreate() override;
    void onFrame() override;

    void avatar1(int temp);
    void storeName();
    void okAvatarDialogue();

    static void describe(Schema<loginScript>& s);

  private:
    std::string typedText() const;
    void highlight(int index);
    void showAvatar(int index);
};

} // namespace fl
