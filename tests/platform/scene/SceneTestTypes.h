#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/List.h"
#include "platform/core/Ref.h"
#include "platform/core/Schema.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fl::scenetest {

// Every hook of every Probe, as "hook object" lines, in the order they ran.
std::vector<std::string>& hooks();

// A plain component (not a behaviour).
class Panel : public Component {
  public:
    float fill = 0;
    std::string sprite;
    static void describe(Schema<Panel>& s) {
        s.field("fill", &Panel::fill).field("sprite", &Panel::sprite);
    }
};

class FancyPanel : public Panel {
  public:
    float glow = 0;
    static void describe(Schema<FancyPanel>& s) { s.field("glow", &FancyPanel::glow); }
};

// A behaviour with a field of every kind and an operation of every kind; records its hooks.
class Probe : public Behaviour {
  public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::vec4 tint{0};
    List<int> prices;
    List<float> weights;
    List<std::string> names;
    List<glm::vec3> points;
    Ref<SceneObject> target;
    List<Ref<SceneObject>> targets;
    Ref<Panel> panel;
    List<Ref<Panel>> panels;
    Ref<Behaviour> anyBehaviour;
    Ref<Probe> peer;
    BindingList onClick;

    int played = 0;
    int picked = -1;
    float volume = -1;
    std::string said;
    void Play() { ++played; }
    void Pick(int i) { picked = i; }
    void Volume(float v) { volume = v; }
    void Say(std::string s) { said = std::move(s); }
    Sequence Blink();

    int frames = 0;
    void onCreate() override { record("create"); }
    void onEnabled() override { record("enabled"); }
    void onStart() override { record("start"); }
    void onFrame() override { ++frames; }
    void onDestroyed() override { record("destroyed"); }

    static void describe(Schema<Probe>& s);

  private:
    void record(const char* hook);
};

// Registered with Probe as its base: bindings naming "Probe" reach it too.
class LoudProbe : public Probe {
  public:
    static void describe(Schema<LoudProbe>&) {}
};

void registerSceneTestTypes();

// A fresh asset folder with scenes/ for scene files; removed with the test's TempDir.
class TempAssets {
  public:
    explicit TempAssets(const std::string& name);
    const std::filesystem::path& dir() const { return tmp_.path(); }
    std::filesystem::path write(const std::string& fileName, const std::string& text) const;

  private:
    test::TempDir tmp_;
};

} // namespace fl::scenetest
