#pragma once
#include "platform/core/World.h"

#include <string>

namespace fl {

class Label;

// A typewriter for the label on its own object: TypeIn types `message` out one character per
// step after `startdelay`; TypeOff takes it back. Nothing starts by itself.
class Typing : public Behaviour {
  public:
    std::string message = "Hello World";
    Ref<Label> textComp;
    float startdelay = 2;
    float typingDelay = 0.001f;

    void onCreate() override;

    // Sets the message and the delay, then starts one more TypeIn (running ones go on).
    void Typer(std::string msg, float startTime);

    Sequence TypeIn();
    Sequence TypeOff();

    static void describe(Schema<Typing>& s);

  private:
    Sequence clearText();
};

} // namespace fl
