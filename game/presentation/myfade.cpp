/*
 * Looks its image up and sets the fill to zero on every enable.
 */
#include "game/presentation/myfade.h"

#include "platform/ui/Image.h"

namespace fl {

void myfade::describe(Schema<myfade>&) {}

void myfade::onEnabled() {
    img = object().find<Image>();
    img->setFillAmount(0);
}

} // namespace fl
