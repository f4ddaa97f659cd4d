#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/FrameTime.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fl::uitest {

using test::kDt;

// The far end of every binding: records each call it gets.
class UiProbe : public Behaviour {
  public:
    std::vector<std::string> calls;
    std::vector<float> values;
    std::vector<std::string> texts;

    void poke() { calls.push_back("poke"); }
    void hit(int n) { calls.push_back("hit " + std::to_string(n)); }
    void say(std::string s) { calls.push_back("say " + s); }
    void value(float v) { values.push_back(v); }
    void text(std::string s) { texts.push_back(s); }

    static void describe(Schema<UiProbe>& s) {
        s.op("poke", &UiProbe::poke);
        s.op("hit", &UiProbe::hit);
        s.op("say", &UiProbe::say);
        s.op("value", &UiProbe::value);
        s.op("text", &UiProbe::text);
    }
};

inline Binding bind(Component& target, std::string op, OpArg arg = {}) {
    return Binding{Ref<Component>(target), std::move(op), std::move(arg)};
}

// A world with input and the interface, and helpers to build screens in code.
class UiWorld {
  public:
    UiWorld() {
        Log::setQuiet(true);
        Log::clear();
        registerUiTypes();
        ClassRegistry::instance().add<UiProbe>("UiProbe");
        world = std::make_unique<World>();
        input = &world->add(std::make_unique<Input>());
        ui = &world->add(std::make_unique<UiSystem>(*world));
        probe = &world->createObject("Probe").add<UiProbe>();
    }

    template <class T>
    T& element(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        T& e = world->createObject(name, parent).add<T>();
        e.rect = rect;
        return e;
    }
    // A button with its picture on the same object, like the screens have.
    Button& button(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        Button& b = element<Button>(name, rect, parent);
        b.object().add<Image>().rect = rect;
        return b;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kDt);
    }
    // Down in one frame, up in the next: the click lands in the second.
    void tapAt(glm::vec2 p) {
        input->tap(p);
        frames(2);
    }
    std::string hitName(glm::vec2 p) const {
        UiElement* e = ui->hitTest(p);
        return e ? e->object().name() : "";
    }

    std::unique_ptr<World> world;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    UiProbe* probe = nullptr;
};

class UiFixture : public ::testing::Test, public UiWorld {};

} // namespace fl::uitest
