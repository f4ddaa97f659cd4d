/*
 * Fills the shared class registry, entering UiElement ahead of the classes that name it as their
 * base.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Slider.h"

namespace fl {

void registerUiTypes() {
    auto& r = ClassRegistry::instance();
    r.add<UiElement>("UiElement");
    r.add<Label, UiElement>("Label");
    r.add<Image, UiElement>("Image");
    // Control gets no entry here, so the controls name UiElement as their base although they
    // derive from it through Control.
    r.add<Button, UiElement>("Button");
    r.add<Slider, UiElement>("Slider");
    r.add<ScrollBar, UiElement>("ScrollBar");
    r.add<InputField, UiElement>("InputField");
    r.add<Polyline, UiElement>("Polyline");
    r.add<BackKey>("BackKey");
}

} // namespace fl
