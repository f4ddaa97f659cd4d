/*
 * Polls Escape once a frame and clicks the first listed button that passes the checks in target(),
 * with a world-and-frame stamp shared by all instances limiting a press to one click.
 */
#include "platform/ui/BackKey.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace fl {

void BackKey::describe(Schema<BackKey>& s) {
    s.field("buttons", &BackKey::buttons);
}

Button* BackKey::target() const {
    const UiSystem* ui = world().service<UiSystem>();
    for (const Ref<SceneObject>& ref : buttons) {
        SceneObject* o = ref.tryGet();
        Button* b = o ? o->find<Button>() : nullptr;
        if (!b || !b->visible() || !b->isInteractable()) continue;
        const glm::vec2 c = b->center();
        if (!b->reachable(c)) continue;
        // Without a UiSystem the cover test is skipped and the button counts as hit.
        UiElement* hit = ui ? ui->hitTest(c) : b;
        if (hit && UiSystem::controlFor(*hit) == b) return b;
    }
    return nullptr;
}

void BackKey::onFrame() {
    const Input* in = world().service<Input>();
    if (!in || !in->keyDown(Key::Escape)) return;
    const uint64_t frame = time().frameCount;
    if (handledIn_ == &world() && handledFrame_ == frame) return;
    Button* b = target();
    // Returning before the stamp is set leaves the press to another BackKey that has a target.
    if (!b) return;
    handledIn_ = &world();
    handledFrame_ = frame;
    b->fireClick();
}

} // namespace fl
