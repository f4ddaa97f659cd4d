/*
 * Fades an image in and out; the wait counts from the fade-in's start, so a `time` of 1 leaves 0.5
 * s fully shown.
 */
#include "game/presentation/FadeIn.h"

#include "platform/ui/Image.h"

namespace fl {

void FadeIn::describe(Schema<FadeIn>& s) {
    describeFade(s);
}

Sequence FadeIn::Fade() {
    splashImage->setRenderAlpha(0);
    splashImage->object().setActive(true);
    splashImage->crossFadeAlpha(1, time);
    co_await seconds(1.5f);
    splashImage->crossFadeAlpha(0, time);
}

} // namespace fl
