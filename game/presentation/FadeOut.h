#pragma once
#include "game/presentation/ImageFade.h"

namespace fl {

// Fades an image out over `time`, then switches its object off.
class FadeOut : public ImageFade {
  public:
    Sequence Fade() override;
    static void describe(Schema<FadeOut>& s);
};

} // namespace fl
