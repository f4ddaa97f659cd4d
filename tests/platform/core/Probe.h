/*
 * Turns each lifecycle hook into an "id.hook" string, so a test can compare the exact order of
 * calls. The hooks go through note(), which appends to a vector the test lends through a static
 * pointer. Set that pointer before the first hook is due, and register the class before
 * instantiating a template that holds one.
 */
#pragma once
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace fl::test {

// Records the hooks it receives, in order, into a shared journal.
class Probe : public Behaviour {
  public:
    // Borrowed, not owned: set it back to null before the vector dies; note() then drops entries.
    static inline std::vector<std::string>* journal = nullptr;
    std::string id;
    // Never reset, so the chosen hook throws on every call, after its journal entry is written.
    int throwIn = -1; // 0: onCreate 1: onStart 2: onFrame

    void note(const std::string& what) {
        if (journal) journal->push_back(id + "." + what);
    }
    // Stays "" after add<Probe>().id = "p" on an active object, as onCreate runs inside add.
    std::string idAtCreate; // what `id` was when onCreate ran
    void onCreate() override {
        idAtCreate = id;
        note("create");
        if (throwIn == 0) throw EngineError("boom");
    }
    void onEnabled() override { note("enabled"); }
    void onDisabled() override { note("disabled"); }
    void onStart() override {
        note("start");
        if (throwIn == 1) throw EngineError("boom");
    }
    void onFrame() override {
        note("frame");
        if (throwIn == 2) throw EngineError("boom");
    }
    void onLateFrame() override { note("late"); }
    void onFixedStep() override { note("fixed"); }
    void onDestroyed() override { note("destroyed"); }

    int ticks = 0;
    void Tick() {
        note("tick");
        ++ticks;
    }
    void Fail() { throw EngineError("failed on purpose"); }
    Sequence Steps() {
        note("seq0");
        co_await seconds(0.5f);
        note("seq1");
        co_await nextFrame();
        note("seq2");
    }
    Sequence Inner() {
        note("inner0");
        co_await seconds(0.1f);
        note("inner1");
    }
    // Journal order: outer0, inner0, inner1, outer1.
    Sequence Outer() {
        note("outer0");
        co_await Inner();
        note("outer1");
    }
    // Instantiated copies get only the fields listed here: id carries over, throwIn does not.
    static void describe(Schema<Probe>& s) {
        s.field("id", &Probe::id);
        s.op("Tick", &Probe::Tick).op("Fail", &Probe::Fail);
        s.sequence("Steps", &Probe::Steps).sequence("Outer", &Probe::Outer);
    }
};

inline void registerProbe() {
    ClassRegistry::instance().add<Probe>("Probe");
}

} // namespace fl::test
