/*
 * Turns one panel on or off for bound controls; Toggle writes the opposite of the current flag, so
 * two calls cancel out.
 */
#include "game/settings/PanelSwitch.h"

namespace fl {

void PanelSwitch::Show() {
    panel->setActive(true);
}

void PanelSwitch::Hide() {
    panel->setActive(false);
}

void PanelSwitch::Toggle() {
    panel->setActive(!panel->activeSelf());
}

void PanelSwitch::describe(Schema<PanelSwitch>& s) {
    s.field("panel", &PanelSwitch::panel);
    s.op("Show", &PanelSwitch::Show)
        .op("Hide", &PanelSwitch::Hide)
        .op("Toggle", &PanelSwitch::Toggle);
}

} // namespace fl
