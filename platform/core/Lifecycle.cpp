/*
 * Decides whether a change to the world may happen in its current phase, and throws an EngineError
 * saying why and what to do instead when it may not. checkChange() looks up the rule for the phase
 * and the change in one table, then tests the rule's condition against the world and the objects
 * in the request. Refusals go through one function that words the message. Nothing here alters the
 * world, so the check has to come before the change it guards.
 */
#include "platform/core/Lifecycle.h"

#include "platform/core/EngineError.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

#include <string>

namespace fl {

namespace {
// Short names keep the table's columns aligned. Y passes and N refuses outright; the other three
// depend on the moment: H on whether a hook is running, G on whether the target is being
// destroyed, S on whether the object is active.
constexpr Allowed Y = Allowed::Yes, H = Allowed::NotFromAHook, G = Allowed::NotOnGoing,
                  S = Allowed::ActiveOnly, N = Allowed::No;

// Rows: phases, in Phase order. Columns: changes, in Change order. README.md beside this file
// shows the same table, with where each rule is checked and its test.
// clang-format off
constexpr Allowed kTable[kPhaseCount][kChangeCount] = {
//   create attach setParent instantiate destroy replaceScene startSequence
    {Y,     Y,     Y,        Y,          Y,      H,           S}, // BetweenFrames
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Input
    {Y,     Y,     Y,        Y,          Y,      H,           S}, // SceneSwitch
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Start
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // FixedStep
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Frame
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Scheduled
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // LateFrame
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Render
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // EndOfFrame
    {G,     G,     G,        G,          Y,      N,           S}, // Destroying
    {Y,     Y,     Y,        Y,          Y,      N,           S}, // Building
};
// clang-format on

std::string quoted(std::string_view s) {
    // The copy is needed because std::string has no + for a string_view.
    return "\"" + std::string(s) + "\"";
}

// checkChange() relies on this not returning, so a case that breaks out of the switch must still
// reach the throw at the end.
[[noreturn]] void refuse(const World& world, const ChangeAsked& ask) {
    const std::string on = ask.object ? quoted(ask.object->name()) : std::string("?");
    switch (ask.change) {
    // In the table, creating, attaching, moving and instantiating are refused only by the
    // NotOnGoing rule, so their messages state that the target is being destroyed without testing
    // it. Giving one of those columns another rule would make its wording false.
    case Change::CreateObject:
    case Change::Instantiate:
        throw EngineError("cannot create " + quoted(ask.name) + " under " + on +
                          ": the parent is being destroyed; create the object under another "
                          "parent or after the frame");
    case Change::Attach:
        throw EngineError("cannot add " + std::string(ask.className) + " to " + on +
                          ": the object is being destroyed; add it to another object, or before "
                          "destroying this one");
    case Change::SetParent:
        throw EngineError("cannot move " + quoted(ask.moving ? ask.moving->name() : "?") +
                          " under " + on +
                          ": the parent is being destroyed; use another parent or wait for the "
                          "end of the frame");
    case Change::ReplaceScene:
        // Tested first because a hook can run in a phase that forbids the change anyway. The
        // message after it is left for such phases outside a hook, for example "while rendering".
        if (world.inHook())
            throw EngineError("cannot replace the scene with " + quoted(ask.name) +
                              " from a hook: the frame is still using the objects; ask the "
                              "SceneManager (loadScene), which switches at the start of the next "
                              "frame");
        throw EngineError("cannot replace the scene with " + quoted(ask.name) + " while " +
                          phaseName(world.phase()) +
                          ": the frame is still using the objects; ask the SceneManager "
                          "(loadScene), which switches at the start of the next frame");
    case Change::StartSequence:
        // A request without an object reads as "?" and "is inactive". Destruction is tested first,
        // so it is the reason given when both apply.
        throw EngineError(
            "cannot start sequence " + quoted(ask.name) + " of " + std::string(ask.className) +
            ": object " + on +
            (ask.object && ask.object->destroying() ? " is being destroyed" : " is inactive") +
            "; start it from onEnabled or onStart, once the object is active");
    // The table allows Destroy in every phase, so this leads to the general message only if a row
    // is changed.
    case Change::Destroy:
        break;
    }
    throw EngineError(std::string("cannot ") + changeName(ask.change) + " while " +
                      phaseName(world.phase()));
}
} // namespace

// The texts are written to follow "while " in a message. With no default case, a compiler can warn
// about a phase added without a name; the "?" serves values outside the enum.
const char* phaseName(Phase p) {
    switch (p) {
    case Phase::BetweenFrames:
        return "between frames";
    case Phase::Input:
        return "polling input";
    case Phase::SceneSwitch:
        return "switching scenes";
    case Phase::Start:
        return "starting behaviours";
    case Phase::FixedStep:
        return "in a fixed step";
    case Phase::Frame:
        return "in the frame pass";
    case Phase::Scheduled:
        return "running delayed calls and sequences";
    case Phase::LateFrame:
        return "in the late frame pass";
    case Phase::Render:
        return "rendering";
    case Phase::EndOfFrame:
        return "ending the frame";
    case Phase::Destroying:
        return "destroying";
    case Phase::Building:
        return "building a scene";
    }
    return "?";
}

// Worded to follow "cannot ", as in "cannot destroy while rendering".
const char* changeName(Change c) {
    switch (c) {
    case Change::CreateObject:
        return "create an object";
    case Change::Attach:
        return "add a component";
    case Change::SetParent:
        return "set a parent";
    case Change::Instantiate:
        return "instantiate";
    case Change::Destroy:
        return "destroy";
    case Change::ReplaceScene:
        return "replace the scene";
    case Change::StartSequence:
        return "start a sequence";
    }
    return "?";
}

Allowed allowed(Phase p, Change c) {
    // The enum values are used as indexes unchecked, so a new Phase or Change needs its row or
    // column at the same position. A row left out at the end would compile and be filled with the
    // Allowed whose value is 0.
    return kTable[static_cast<int>(p)][static_cast<int>(c)];
}

void checkChange(const World& world, const ChangeAsked& ask) {
    const SceneObject* o = ask.object;
    switch (allowed(world.phase(), ask.change)) {
    case Allowed::Yes:
        return;
    case Allowed::NotFromAHook:
        // Only the two phases marked H in the table get here; the same request made outside a hook
        // passes.
        if (world.inHook()) refuse(world, ask);
        return;
    case Allowed::NotOnGoing:
        // A going object may still be moved under another going one (its own subtree).
        if (o && o->destroying() && !(ask.moving && ask.moving->destroying())) refuse(world, ask);
        // Also reached without an object, or with one that is not being destroyed: in the
        // Destroying phase, new objects may still go under a parent that stays.
        return;
    case Allowed::ActiveOnly:
        // Unlike the rule above, this one refuses a missing object. The null test must come first,
        // since the other two read through the pointer.
        if (!o || !o->activeInHierarchy() || o->destroying()) refuse(world, ask);
        return;
    case Allowed::No:
        refuse(world, ask);
    }
}

} // namespace fl
