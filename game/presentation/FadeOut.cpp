/*
 * Starts one sequence that fades the image and then deactivates its object.
 */
#include "game/presentation/FadeOut.h"

#include "platform/ui/Image.h"

namespace fl {

void FadeOut::describe(Schema<FadeOut>& s) {
    s.field("splashImage", &FadeOut::splashImage).field("time", &FadeOut::time);
    s.sequence("Fade", &FadeOut::Fade);
}

void FadeOut::onStart() {
    startSequence("Fade", Fade());
}

Sequence FadeOut::Fade() {
    splashImage->crossFadeAlpha(0, time);
    // crossFadeAlpha() does not wait, so without this the object would go off before the fade
    // shows.
    co_await seconds(time);
    splashImage->object().setActive(false);
}

} // namespace fl
