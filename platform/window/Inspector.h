#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Component;
class PrefStore;
class World;
struct FieldInfo;

// What the windowed runner measures and hands to the inspector each frame: plain numbers, so the
// inspector needs nothing of the renderer.
struct InspectorStats {
    float frameMs = 0;          // the last frame
    float p50Ms = 0, p95Ms = 0; // over the recent frames
    float fps = 0;
    int drawCalls = 0;
    int triangles = 0;
    int width = 0, height = 0; // the window
};

// The developer's window on a running game (F1, windowed runs only): the scene tree with active
// flags, the selected object's transform and components with their schema fields (editable),
// the preference store (view and edit), the tail of the log, frame timings and draw counts, and
// the ad sandboxes (close the advert on screen, make the next fill fail).
//
// Main thread, inside an ImGui frame, between World frames; edits land at once, as if a behaviour
// had made them.
class Inspector {
  public:
    explicit Inspector(World& world) : world_(world) {}

    // Draws the window; `open` (may be null) gets its close box.
    void draw(const InspectorStats& stats, bool* open = nullptr);
    // What the window holds, into the current ImGui window (to embed it elsewhere).
    void contents(const InspectorStats& stats);

    SceneObject* selected() const { return selected_.tryGet(); }
    void select(SceneObject* object) {
        selected_ = object ? Ref<SceneObject>(*object) : Ref<SceneObject>();
    }

    // What the buttons do, for callers without a mouse.
    bool closeAdvert();                          // false: no full-screen advert is up
    bool failNextFill(std::string_view network); // "main" or "second"; false: no such network
    // Parses `value` as the kind (0 int, 1 float, 2 string); false when it is not one.
    static bool setPreference(PrefStore& prefs, const std::string& key, int kind,
                              const std::string& value);

    // A section of the caller's own (the window's recording), drawn open after the others.
    void addSection(std::string title, std::function<void()> draw) {
        sections_.push_back({std::move(title), std::move(draw)});
    }

    static constexpr size_t kLogLines = 200;

  private:
    void sceneTree();
    void node(SceneObject& o);
    void selection();
    void component(Component& c);
    void field(Component& c, const FieldInfo& f);
    void preferences();
    void log();
    void frame(const InspectorStats& stats);
    void adverts();

    World& world_;
    Ref<SceneObject> selected_;
    std::string newKey_, newValue_;
    int newKind_ = 0;
    char logFilter_[128] = {};
    struct Section {
        std::string title;
        std::function<void()> draw;
    };
    std::vector<Section> sections_;
};

} // namespace fl
