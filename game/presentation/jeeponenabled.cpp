/*
 * Remembers the creation position, which must be stored before onEnabled() applies it.
 */
#include "game/presentation/jeeponenabled.h"

namespace fl {

void jeeponenabled::describe(Schema<jeeponenabled>&) {}

void jeeponenabled::onCreate() {
    pos = object().position();
}

void jeeponenabled::onEnabled() {
    object().setPosition(pos);
}

} // namespace fl
