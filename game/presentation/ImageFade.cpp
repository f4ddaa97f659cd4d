/*
 * Starts the derived class's Fade() under the name describeFade() registers.
 */
#include "game/presentation/ImageFade.h"

namespace fl {

void ImageFade::onStart() {
    startSequence("Fade", Fade());
}

} // namespace fl
