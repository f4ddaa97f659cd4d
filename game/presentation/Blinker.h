#pragma once
#include "platform/core/World.h"

namespace fl {

// A blinker: shown 0.3 s, hidden 0.3 s, in turn, from its start on. The repeating call goes on
// while the object is off; it is what switches it back on. `awi` true: the first call shows it.
// The scenes name it by two classes that differ only in where they start (imageonoff,
// trucklightsonoff).
class Blinker : public Behaviour {
  public:
    bool awi;

    void onStart() override;
    void OnOff();

  protected:
    explicit Blinker(bool startsShown) : awi(startsShown) {}
    template <class T> static void describeBlinker(Schema<T>& s) {
        s.field("awi", &T::awi);
        s.op("OnOff", &T::OnOff);
    }
};

} // namespace fl
