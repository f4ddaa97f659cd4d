#pragma once
#include "game/presentation/ImageFade.h"

namespace fl {

// Shows an image: from invisible it fades in over `time`, stays 1.5 s, then fades out again
// (the object stays active).
class FadeIn : public ImageFade {
  public:
    Sequence Fade() override;
    static void describe(Schema<FadeIn>& s);
};

} // namespace fl
