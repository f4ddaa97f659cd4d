/*
 * Turns each touch into an entry of `presses_` that lasts from the finger going down until it
 * lifts or is cancelled. pollInput routes touches by phase and only then handles typing, so a
 * field focused by a tap takes the text typed in that same frame. A hit test finds the topmost
 * element, and controlFor climbs from it to the control that owns the press. click checks a button
 * the same way but only injects a tap, which comes back through pollInput. Cross-fades are kept
 * apart in `fades_`, which update advances and prunes.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace fl {

namespace {

// Where along the control the finger is, 0..1.
void follow(Control& c, glm::vec2 p) {
    glm::vec4 r = c.screenRect();
    if (auto* s = dynamic_cast<Slider*>(&c)) {
        if (r.z <= 0) return;
        s->setNormalizedValue((p.x - r.x) / r.z);
    } else if (auto* b = dynamic_cast<ScrollBar*>(&c)) {
        float len = b->vertical ? r.w : r.z;
        float along = b->vertical ? p.y - r.y : p.x - r.x;
        // The handle's centre can travel only the bar's length less the handle's own. With size
        // 0.2 on a bar of 500, travel is 400, and a finger 250 along gives (250 - 50) / 400 = 0.5.
        // Near the ends the quotient leaves 0..1 and setValue clamps it.
        float travel = (1 - b->size) * len;
        if (travel <= 0) return; // the handle fills the bar: nowhere to go
        b->setValue((along - b->size * len * 0.5f) / travel);
    }
}

// An int and a float are compared as numbers, so a wanted 1 matches a bound 1.0; otherwise both
// must hold the same type and value.
bool argsMatch(const OpArg& bound, const OpArg& wanted) {
    auto number = [](const OpArg& a, double& out) {
        if (auto* i = std::get_if<int>(&a)) return out = *i, true;
        if (auto* f = std::get_if<float>(&a)) return out = *f, true;
        return false;
    };
    double x, y;
    if (number(bound, x) && number(wanted, y)) return x == y;
    return bound == wanted;
}

std::string argText(const OpArg& a) {
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) {
        // std::to_string writes six decimals; the zeros go first, then a bare point: 2.500000
        // becomes 2.5 and 3.000000 becomes 3.
        std::string s = std::to_string(*f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
}

} // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    presses_.reserve(10);
    fades_.reserve(16);
}

UiElement* UiSystem::hitTest(glm::vec2 point) const {
    UiElement* top = nullptr;
    forEachVisible([&](UiElement& e) {
        // Elements arrive bottom first, so each match replaces the one beneath it and the last one
        // left is the topmost.
        if (e.blocksInput && e.contains(point) && e.reachable(point)) top = &e;
    });
    return top;
}

// A disabled control is passed over, but one that is merely not interactable ends the climb, so it
// keeps the press from a control further up.
Control* UiSystem::controlFor(UiElement& hit) {
    for (SceneObject* o = &hit.object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* ctl = dynamic_cast<Control*>(c.get()); ctl && ctl->enabled) return ctl;
    return nullptr;
}

void UiSystem::pollInput(World&) {
    Input* in = world_.service<Input>();
    if (!in) return;
    for (const Touch& t : in->touches()) {
        switch (t.phase) {
        case TouchPhase::Began:
            began(t);
            break;
        case TouchPhase::Moved:
            dragged(t);
            break;
        case TouchPhase::Ended:
            ended(t, true);
            break;
        case TouchPhase::Canceled:
            ended(t, false);
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    type(*in);
}

void UiSystem::began(const Touch& t) {
    UiElement* hit = hitTest(t.position);
    Control* c = hit ? controlFor(*hit) : nullptr;
    // A press on nothing, or on another control, ends the edit; a press on the focused field
    // itself leaves it running.
    if (InputField* f = focused_.tryGet(); f && f != c) unfocus(true);
    if (!c) return;
    auto* b = dynamic_cast<Button*>(c);
    bool live = c->isInteractable();
    // `holdsButton` records whether this press was counted, because interactability may change
    // before the finger lifts and ended must take back exactly what was added here.
    presses_.push_back({t.id, Ref<Control>(c), b && live});
    if (!live) return;
    if (b) ++b->pressCount_;
    follow(*c, t.position);
}

void UiSystem::dragged(const Touch& t) {
    for (auto& p : presses_) {
        if (p.touch != t.id) continue;
        Control* c = p.control.tryGet();
        // The control that took the press keeps it wherever the finger goes. While hidden or not
        // interactable it ignores moves, but the press stays on record.
        if (c && c->isInteractable() && c->visible()) follow(*c, t.position);
        return;
    }
}

void UiSystem::ended(const Touch& t, bool completed) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& p) { return p.touch == t.id; });
    if (it == presses_.end()) return;
    Control* c = it->control.tryGet();
    bool heldButton = it->holdsButton;
    // What is needed from the entry is copied out first, since erasing invalidates `it`. The press
    // is also gone before any binding runs.
    presses_.erase(it);
    if (!c) return;
    auto* b = dynamic_cast<Button*>(c);
    // The count drops before the checks below, so a cancelled press, or one let go elsewhere, does
    // not leave the button pressed.
    if (b && heldButton) --b->pressCount_;
    if (!completed || !c->isInteractable() || !c->visible()) return;
    // The point is tested afresh on release: an element that has come to cover the control since
    // the press began stops the click.
    UiElement* hit = hitTest(t.position);
    if (!hit || controlFor(*hit) != c) return; // let go somewhere else
    if (b) {
        b->fireClick();
    } else if (auto* f = dynamic_cast<InputField*>(c)) {
        focused_ = Ref<InputField>(f);
        f->focused_ = true;
    }
}

void UiSystem::type(Input& in) {
    InputField* f = focused_.tryGet();
    if (!f) return;
    // A field that was hidden or blocked while focused loses the focus without onEndEdit.
    if (!f->visible() || !f->isInteractable()) {
        unfocus(false);
        return;
    }
    // Text goes in before Backspace and Enter are looked at, so Enter in the same frame ends the
    // edit with these letters included.
    if (!in.typedText().empty()) f->setText(f->text + in.typedText());
    if (in.keyDown(Key::Backspace)) f->backspace();
    if (in.keyDown(Key::Enter)) unfocus(true);
}

void UiSystem::unfocus(bool notify) {
    InputField* f = focused_.tryGet();
    // Cleared before endEdit notifies, so a binding that asks for the focused field already gets
    // none.
    focused_.reset();
    if (!f) return;
    if (notify)
        f->endEdit();
    else
        f->focused_ = false;
}

std::string UiSystem::click(std::string_view className, std::string_view op, const OpArg& arg) {
    const ClassInfo* wanted = ClassRegistry::instance().find(className);
    auto boundHere = [&](const Button& b) {
        for (const Binding& binding : b.onClick) {
            const Component* target = binding.target.tryGet();
            if (!target || binding.op != op) continue;
            // When the registry knows `className`, a target of a derived class matches too;
            // otherwise only the exact name does.
            bool classOk = target->className() == className ||
                           (wanted && target->classInfo() && target->classInfo()->isA(*wanted));
            if (!classOk) continue;
            if (std::holds_alternative<std::monostate>(arg) || argsMatch(binding.arg, arg))
                return true;
        }
        return false;
    };
    std::vector<Button*> candidates;
    forEachVisible([&](UiElement& e) {
        if (auto* b = dynamic_cast<Button*>(&e); b && boundHere(*b)) candidates.push_back(b);
    });
    if (candidates.empty()) {
        std::string what = std::string(className) + "." + std::string(op);
        if (!std::holds_alternative<std::monostate>(arg)) what += " " + argText(arg);
        return "no active control bound to " + Log::excerpt(what);
    }
    std::string firstRefusal;
    // Several buttons may be bound to the same operation. The first that would take a press at its
    // centre is tapped; if none would, the first candidate's refusal is returned.
    for (Button* b : candidates) {
        std::string refusal;
        glm::vec2 centre = b->center();
        UiElement* hit = hitTest(centre);
        if (!b->reachable(centre))
            refusal = "control " + b->object().name() + " is off screen";
        else if (!b->isInteractable())
            refusal = "control " + b->object().name() + " is not interactable";
        else if (!hit)
            refusal = "control " + b->object().name() + " takes no press at its centre";
        else if (controlFor(*hit) != b)
            refusal = "control " + b->object().name() + " is covered by " + hit->object().name();
        if (refusal.empty()) {
            Input* in = world_.service<Input>();
            if (!in) return "no Input in this world to press " + b->object().name();
            in->tap(centre);
            return {};
        }
        if (firstRefusal.empty()) firstRefusal = std::move(refusal);
    }
    return firstRefusal;
}

void UiSystem::startFade(UiElement& element, float alpha, float duration, bool realtime) {
    // The old fade goes, but the alpha it had reached stays on the element and becomes the start
    // of the new one.
    std::erase_if(fades_, [&](const Fade& f) { return f.element == &element; });
    // Written as a negation so that a NaN duration also takes effect at once; update can then
    // divide by any stored duration.
    if (!(duration > 0)) {
        element.setRenderAlpha(alpha);
        return;
    }
    fades_.push_back(
        {Ref<UiElement>(element), element.renderAlpha(), alpha, duration, 0, realtime});
}

void UiSystem::update(World& world) {
    if (fades_.empty()) return;
    const Time& time = world.time();
    for (auto& f : fades_) {
        UiElement* e = f.element.tryGet();
        if (!e) continue;
        f.elapsed +=
            f.realtime ? std::min(time.unscaledDeltaTime, Time::kMaxDelta) : time.deltaTime;
        // Fading from 1 to 0 over 0.5 s, 0.2 s in, gives k = 0.4 and an alpha of 0.6. At the end
        // `to` is set directly, free of rounding.
        float k = std::min(1.0f, f.elapsed / f.duration);
        e->setRenderAlpha(k >= 1 ? f.to : f.from + (f.to - f.from) * k);
    }
    std::erase_if(fades_,
                  [](const Fade& f) { return !f.element.alive() || f.elapsed >= f.duration; });
}

} // namespace fl
