#pragma once
#include "platform/core/World.h"

namespace fl {

class Button;

// The phone's back key (Escape on a desktop) for a screen: when it goes down, the first of
// `buttons` that a finger could press now (on screen, visible, interactable, not covered) is
// clicked, as if tapped. Listing a dialog's "No" before the screen's own back button makes the key
// close the dialog first; a screen where none of them is up ignores the key. One press clicks
// once, however many back keys the scene has.
class BackKey : public Behaviour {
  public:
    List<Ref<SceneObject>> buttons;

    // After the frame's input was read.
    void onFrame() override;

    // The first of `buttons` that can be pressed now; nullptr when none.
    Button* target() const;

    static void describe(Schema<BackKey>& s);

  private:
    static inline uint64_t handledFrame_ = 0; // the frame whose press a back key has used
    static inline const World* handledIn_ = nullptr;
};

} // namespace fl
