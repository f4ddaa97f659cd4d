#pragma once
#include "platform/core/World.h"

namespace fl {

class Image;

// Shows an image: from invisible it fades in over `time`, stays 1.5 s, then fades out again
// (the object stays active).
class FadeIn : public Behaviour {
  public:
    Ref<Image> splashImage;
    float time = 0;

    void onStart() override;
    Sequence Fade();

    static void describe(Schema<FadeIn>& s);
};

} // namespace fl
