/*
 * Runs one timed sequence from start: fade in, wait, fade out.
 */
#include "game/presentation/FadeIn.h"

#include "platform/ui/Image.h"

namespace fl {

void FadeIn::describe(Schema<FadeIn>& s) {
    s.field("splashImage", &FadeIn::splashImage).field("time", &FadeIn::time);
    s.sequence("Fade", &FadeIn::Fade);
}

void FadeIn::onStart() {
    startSequence("Fade", Fade());
}

Sequence FadeIn::Fade() {
    splashImage->setRenderAlpha(0);
    splashImage->object().setActive(true);
    splashImage->crossFadeAlpha(1, time);
    // Counted from the start of the fade-in, which is not awaited: with `time` 0.5 the image is
    // fully visible for about 1 s.
    co_await seconds(1.5f);
    splashImage->crossFadeAlpha(0, time);
}

} // namespace fl
