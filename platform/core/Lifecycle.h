#pragma once
#include <cstdint>
#include <string_view>

namespace fl {

class SceneObject;
class World;

// Where the world is: one of the frame's steps, between frames, or inside a step that runs for
// one of them (objects going, a scene being built). Hooks run in the phase of whatever called
// them: onEnabled from a click is Input, from onFrame is Frame.
enum class Phase : uint8_t {
    BetweenFrames, // outside World::frame: start-up, tests, the window's focus events
    Input,         // 1: input, the play script's clicks
    SceneSwitch,   // 2: the scene manager's switch
    Start,         // 3: onStart
    FixedStep,     // 4: onFixedStep, the physics step, onZoneEntered, onContact
    Frame,         // 5: onFrame
    Scheduled,     // 6: posted work, delayed calls, sequences, the platform layers' updates
    LateFrame,     // 7: onLateFrame
    Render,        // 8: drawing, onOverlay
    EndOfFrame,    // 9: the preference store's write, the layers' end of frame
    Destroying,    // objects going and their onDestroyed (step 9, or a scene switch)
    Building,      // World::replaceScene making the new scene and waking it
};
inline constexpr int kPhaseCount = 12;
const char* phaseName(Phase p);

// The calls that change what exists or where it hangs.
enum class Change : uint8_t {
    CreateObject, // World::createObject, createTemplate
    Attach,       // SceneObject::attach, add<T>
    SetParent,    // SceneObject::setParent
    Instantiate,  // World::instantiate
    Destroy,      // World::destroy
    ReplaceScene, // World::replaceScene
    StartSequence // Behaviour::startSequence
};
inline constexpr int kChangeCount = 7;
const char* changeName(Change c);

// What a phase allows of a change.
enum class Allowed : uint8_t {
    Yes,
    NotFromAHook, // only the engine's own code (start-up, the scene manager), never a hook
    NotOnGoing,   // not on or under an object that is being destroyed
    ActiveOnly,   // only on an object that is active and not going
    No,
};

Allowed allowed(Phase p, Change c);

// One call to check: the object it acts on (the parent for creation and moves), the name it
// gives (a new object's, a scene's, a sequence's) and the class it names (a component added, the
// behaviour starting a sequence), by its registered name.
struct ChangeAsked {
    ChangeAsked(Change c, const SceneObject* on = nullptr, std::string_view n = {},
                std::string_view cls = {}, const SceneObject* mover = nullptr)
        : change(c), object(on), name(n), className(cls), moving(mover) {}
    Change change;
    const SceneObject* object;
    std::string_view name;
    std::string_view className;
    const SceneObject* moving; // SetParent: the object being moved
};

// Throws the engine's error, saying what to do instead, when the world's phase refuses `ask`.
void checkChange(const World& world, const ChangeAsked& ask);

} // namespace fl
