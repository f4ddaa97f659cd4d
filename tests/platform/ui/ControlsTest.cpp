/*
 * Checks sliders, scroll bars, input fields and images, driven both from code and by injected
 * touches and keys, along with their registered fields and bindings. Controls report to the shared
 * probe, which keeps numbers in values, edited text in texts and other calls in calls. Comparing
 * whole lists catches missing, extra and misordered notifications alike. Expected pointer results
 * follow from the rectangles given at creation, as x, y, width and height.
 */
#include "UiFixture.h"

#include <cmath>

namespace fl::uitest {
namespace {

using Values = std::vector<float>;
using Texts = std::vector<std::string>;

class SliderTest : public UiFixture {
  protected:
    SliderTest() {
        // 1000 wide for a range of 10, so each 100 units along x are worth 1, counted from x =
        // 100.
        slider = &element<Slider>("Volume", {100, 500, 1000, 40});
        slider->minValue = 0;
        slider->maxValue = 10;
        slider->onValueChanged = {bind(*probe, "value")};
    }
    Slider* slider = nullptr;
};

TEST_F(SliderTest, CodeChangesNotifyWithTheNewValueButNotWhenNothingChanges) {
    slider->setValue(4);
    slider->setValue(4);
    slider->setValue(25); // clamped to 10
    slider->setValue(11); // clamped to 10 again: no change
    slider->setValue(-3);
    // NaN compares false with both limits, so plain clamping comparisons would not catch it. It
    // must leave the value at 0 and notify nobody.
    slider->setValue(NAN);
    EXPECT_EQ(probe->values, (Values{4, 10, 0}));
    EXPECT_EQ(slider->value, 0);
}

TEST_F(SliderTest, WholeNumbersRoundAndANarrowerRangePullsTheValueIn) {
    slider->wholeNumbers = true;
    slider->setValue(3.4f);
    slider->setValue(3.2f); // still 3
    slider->setValue(7.6f);
    slider->setMaxValue(5); // 8 no longer fits
    // The range is now 1 to 5 with the value at 5, so the normalised value is (5 - 1) / (5 - 1) =
    // 1.
    slider->setMinValue(1); // 5 still fits
    EXPECT_EQ(probe->values, (Values{3, 8, 5}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

TEST_F(SliderTest, ABindingWithItsOwnArgumentGetsThatInstead) {
    // The slider's new value, 2, is not passed on: the first operation gets its fixed 42 and the
    // second takes no argument.
    slider->onValueChanged = {bind(*probe, "hit", 42), bind(*probe, "poke")};
    slider->setValue(2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"hit 42", "poke"}));
}

TEST_F(SliderTest, AFingerThatWentDownOnItDragsItAlongItsWidth) {
    auto touch = [&](TouchPhase ph, glm::vec2 p) {
        input->injectTouch(1, ph, p);
        frames(1);
    };
    // (350 - 100) / 1000 of the range of 10 is 2.5.
    touch(TouchPhase::Began, {350, 520}); // a quarter of the way
    EXPECT_FLOAT_EQ(slider->value, 2.5f);
    frames(2);                            // held still
    touch(TouchPhase::Moved, {600, 700}); // off the bar vertically still drags
    EXPECT_FLOAT_EQ(slider->value, 5);
    // Far beyond the right end, so the value stops at the maximum.
    touch(TouchPhase::Moved, {5000, 520});
    EXPECT_FLOAT_EQ(slider->value, 10);
    touch(TouchPhase::Ended, {5000, 520});
    // A drag belongs to the control where the finger went down. If this one counted, the move to x
    // = 300 would add a 2 to the values.
    input->injectTouch(2, TouchPhase::Began, {100, 100}); // elsewhere, then across the bar
    frames(1);
    input->injectTouch(2, TouchPhase::Moved, {300, 520});
    frames(1);
    EXPECT_EQ(probe->values, (Values{2.5f, 5, 10}));
}

TEST_F(SliderTest, ALockedOrCoveredSliderDoesNotMove) {
    slider->interactable = false;
    input->tap({600, 520});
    frames(2);
    // Unlocked again, so that the covering image alone can stop the second tap.
    slider->interactable = true;
    element<Image>("Dialog", {0, 0, 1920, 1080});
    input->tap({600, 520});
    frames(2);
    EXPECT_TRUE(probe->values.empty());
}

TEST_F(UiFixture, ScrollBarClampsNotifiesAndCentresItsHandleOnTheFinger) {
    ScrollBar& bar = element<ScrollBar>("Scroller", {1800, 0, 20, 1000});
    bar.vertical = true;
    // The handle takes 0.2 * 1000 = 200 of the length, so its centre can travel 800, from y = 100
    // to y = 900.
    bar.size = 0.2f;
    bar.onValueChanged = {bind(*probe, "value")};
    bar.setValue(0.5f);
    bar.setValue(0.5f);
    bar.setValue(3);
    EXPECT_EQ(probe->values, (Values{0.5f, 1}));
    probe->values.clear();
    // The bar stood at 1, so this press already changes it to 0 and is the first of the two
    // notifications.
    input->injectTouch(1, TouchPhase::Began, {1810, 100}); // handle centred at the top
    frames(1);
    input->injectTouch(1, TouchPhase::Moved, {1810, 500}); // (500 - 100) / 800
    frames(1);
    EXPECT_EQ(probe->values, (Values{0, 0.5f}));
}

class InputFieldTest : public UiFixture {
  protected:
    InputFieldTest() {
        field = &element<InputField>("Name", {600, 400, 700, 80});
        label = &element<Label>("NameText", {600, 400, 700, 80}, &field->object());
        // The field writes its text to this label, which the tests read to see that the display
        // keeps up.
        field->textLabel = Ref<Label>(*label);
        field->characterLimit = 5;
        field->onValueChanged = {bind(*probe, "text")};
        // Reported as "say ..." in calls, apart from the changes in texts, so the end of an edit
        // can be told from typing.
        field->onEndEdit = {bind(*probe, "say")};
    }
    void typeFrame(const std::string& s) {
        input->typeText(s);
        frames(1);
    }
    InputField* field = nullptr;
    Label* label = nullptr;
};

TEST_F(InputFieldTest, TypingGoesIntoTheFocusedFieldUpToItsLimit) {
    typeFrame("ignored"); // not focused yet
    tapAt(field->center());
    ASSERT_TRUE(field->focused());
    EXPECT_EQ(ui->focused(), field);
    typeFrame("Sam");
    // Three characters are in the field, so two of these five fit: "Saman", reported as one
    // change.
    typeFrame("antha"); // cut to the limit of 5
    input->tapKey(Key::Backspace);
    frames(2);
    EXPECT_EQ(field->text, "Sama");
    EXPECT_EQ(label->text, "Sama");
    EXPECT_EQ(probe->texts, (Texts{"Sam", "Saman", "Sama"}));
    // Enter ends the edit and reports the final text once; what is typed afterwards no longer
    // reaches the field.
    input->tapKey(Key::Enter);
    frames(1);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"say Sama"}));
    typeFrame("x");
    EXPECT_EQ(field->text, "Sama");
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
    tapAt(field->center());
    typeFrame("Jo");
    // Outside the field, which begins at x = 600 and y = 400.
    tapAt({10, 10});
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"say Jo"}));
}

TEST_F(InputFieldTest, TheLimitCountsCharactersNotBytes) {
    field->characterLimit = 2;
    // Seven bytes but three characters. Cutting at two bytes would keep a single "é", and deleting
    // one byte would leave broken UTF-8.
    field->setText("\xc3\xa9\xc3\xa9\xe2\x82\xac"); // "éé€"
    EXPECT_EQ(field->text, "\xc3\xa9\xc3\xa9");
    tapAt(field->center());
    input->tapKey(Key::Backspace);
    frames(1);
    EXPECT_EQ(field->text, "\xc3\xa9");
}

TEST_F(UiFixture, CrossFadeMovesTheDrawnAlphaInScaledTime) {
    Image& img = element<Image>("Splash", {0, 0, 1920, 1080});
    img.color.a = 0.5f;
    img.crossFadeAlpha(0, 1);
    // Half of the fade brings renderAlpha from 1 to 0.5, and drawnAlpha is that times the colour's
    // own alpha: 0.5 * 0.5 = 0.25.
    frames(30);
    EXPECT_NEAR(img.renderAlpha(), 0.5f, 1e-4);
    EXPECT_NEAR(img.drawnAlpha(), 0.25f, 1e-4);
    world->setTimeScale(0);
    frames(30);
    EXPECT_NEAR(img.renderAlpha(), 0.5f, 1e-4);
    // Starts from the 0.5 reached so far, so after 15 frames, half of its 0.5 s, it stands at
    // 0.75.
    img.crossFadeAlpha(1, 0.5f, true); // real time: goes on while paused, and replaces the first
    frames(15);
    EXPECT_NEAR(img.renderAlpha(), 0.75f, 1e-4);
    frames(30);
    EXPECT_EQ(img.renderAlpha(), 1);
    // The fade is kept apart from the colour, whose alpha must come through unchanged.
    EXPECT_EQ(img.color.a, 0.5f);
}

TEST_F(UiFixture, ImageFillIsClamped) {
    Image& img = element<Image>("Bar", {0, 0, 100, 10});
    img.setFillAmount(1.5f);
    EXPECT_EQ(img.fillAmount, 1);
    img.setFillAmount(-0.5f);
    EXPECT_EQ(img.fillAmount, 0);
}

struct FieldCase {
    const char* className;
    const char* field;
    FieldKind kind;
};

TEST_F(UiFixture, SceneFilesCanSetEveryField) {
    // A rectangle is four floats and is registered with the same kind as a colour. The Image and
    // Button rows for rect also check that a field of the base class is found through the derived
    // one.
    const std::vector<FieldCase> cases = {
        {"UiElement", "rect", FieldKind::Color},
        {"Image", "rect", FieldKind::Color},
        {"Image", "blocksInput", FieldKind::Bool},
        {"Image", "enabled", FieldKind::Bool},
        {"Image", "sprite", FieldKind::String},
        {"Image", "fillAmount", FieldKind::Float},
        {"Image", "color", FieldKind::Color},
        {"Label", "text", FieldKind::String},
        {"Label", "color", FieldKind::Color},
        {"Label", "fontSize", FieldKind::Int},
        {"Button", "rect", FieldKind::Color},
        {"Button", "interactable", FieldKind::Bool},
        {"Button", "onClick", FieldKind::Bindings},
        {"Slider", "minValue", FieldKind::Float},
        {"Slider", "maxValue", FieldKind::Float},
        {"Slider", "value", FieldKind::Float},
        {"Slider", "wholeNumbers", FieldKind::Bool},
        {"Slider", "onValueChanged", FieldKind::Bindings},
        {"ScrollBar", "value", FieldKind::Float},
        {"ScrollBar", "size", FieldKind::Float},
        {"ScrollBar", "onValueChanged", FieldKind::Bindings},
        {"InputField", "text", FieldKind::String},
        {"InputField", "characterLimit", FieldKind::Int},
        {"InputField", "interactable", FieldKind::Bool},
        {"InputField", "textLabel", FieldKind::ComponentRef},
        {"InputField", "onValueChanged", FieldKind::Bindings},
        {"InputField", "onEndEdit", FieldKind::Bindings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.field);
        const ClassInfo* info = ClassRegistry::instance().find(c.className);
        // The pointers are used right after these checks, so a failure has to leave the test; rows
        // after the failing one are then not checked.
        ASSERT_NE(info, nullptr);
        const FieldInfo* f = info->field(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
    }
}

TEST_F(UiFixture, AButtonCopiedFromATemplateCallsTheCopysTarget) {
    SceneObject& prefab = world->createTemplate("Card");
    UiProbe& own = prefab.add<UiProbe>();
    Button& b = prefab.add<Button>();
    b.rect = {0, 0, 100, 100};
    // The binding points at the template's own probe. Instantiating has to redirect it to the
    // probe of the copy, or the call would land on the template.
    b.onClick = {bind(own, "hit", 5)};
    SceneObject& copy = world->instantiate(prefab);
    frames(1);
    tapAt({50, 50});
    EXPECT_EQ(copy.get<UiProbe>().calls, (std::vector<std::string>{"hit 5"}));
    EXPECT_TRUE(own.calls.empty());
    EXPECT_EQ(copy.get<Button>().rect, glm::vec4(0, 0, 100, 100));
}

// A bound operation that rewrites the very list it was fired from.
class Rewirer : public Behaviour {
  public:
    BindingList* list = nullptr;
    UiProbe* probe = nullptr;
    void rewire() {
        // This removes the binding that is being run, so a control cannot rely on references into
        // its list once an operation has been called.
        list->clear();
        list->push_back(bind(*probe, "poke"));
        list->push_back(bind(*probe, "poke"));
    }
    static void describe(Schema<Rewirer>& s) { s.op("rewire", &Rewirer::rewire); }
};

TEST_F(UiFixture, EveryControlFiresItsListSafelyWhileAnOperationRewritesIt) {
    ClassRegistry::instance().add<Rewirer>("Rewirer");
    auto& button = element<Button>("B", {0, 0, 10, 10});
    auto& slider = element<Slider>("S", {0, 20, 10, 10});
    auto& bar = element<ScrollBar>("Sb", {0, 40, 10, 10});
    auto& field = element<InputField>("F", {0, 60, 10, 10});
    slider.maxValue = 10;
    // One row per control: its list and a way to trigger it. fire takes a number because setting
    // an unchanged value would not notify; the button ignores it.
    struct Row {
        const char* name;
        BindingList* list;
        std::function<void(int)> fire;
    } rows[] = {
        {"button", &button.onClick, [&](int) { button.fireClick(); }},
        {"slider", &slider.onValueChanged, [&](int n) { slider.setValue(float(n)); }},
        {"scrollbar", &bar.onValueChanged, [&](int n) { bar.setValue(n / 10.0f); }},
        {"field", &field.onValueChanged, [&](int n) { field.setText(std::to_string(n)); }},
    };
    for (const Row& r : rows) {
        Rewirer& w = world->createObject(std::string("rewirer ") + r.name).add<Rewirer>();
        w.list = r.list;
        w.probe = probe;
        // The rewrite drops what came after it in this round; the new list fires next time.
        *r.list = {bind(w, "rewire"), bind(*probe, "hit", 1), bind(*probe, "hit", 2)};
        // The probe is shared by all rows, so calls of the previous control are dropped first.
        probe->calls.clear();
        r.fire(1);
        // One entry fits a walk by position: rewire stood at 0, and position 1 now holds the
        // second of the new pokes. Neither "hit" may run.
        EXPECT_EQ(probe->calls, (std::vector<std::string>{"poke"})) << r.name;
        r.fire(2);
        // The second round runs both new bindings, which makes 1 + 2 = 3 pokes.
        EXPECT_EQ(probe->calls, (std::vector<std::string>{"poke", "poke", "poke"})) << r.name;
    }
}

} // namespace
} // namespace fl::uitest
