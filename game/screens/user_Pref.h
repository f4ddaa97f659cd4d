#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;
class Label;

// The profile display: the stored name and avatar, "You" and avatar 1 until a profile exists.
class user_Pref : public Behaviour {
  public:
    List<Ref<SceneObject>> avatarAll;
    Ref<Image> displayAvatar;
    Ref<Label> displayField;

    void onStart() override;

    static void describe(Schema<user_Pref>& s);
};

} // namespace fl
