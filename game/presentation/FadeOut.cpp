/*
 * Deactivates the image's object only after waiting out the fade, which would otherwise be cut
 * short.
 */
#include "game/presentation/FadeOut.h"

#include "platform/ui/Image.h"

namespace fl {

void FadeOut::describe(Schema<FadeOut>& s) {
    describeFade(s);
}

Sequence FadeOut::Fade() {
    splashImage->crossFadeAlpha(0, time);
    co_await seconds(time);
    splashImage->object().setActive(false);
}

} // namespace fl
