#pragma once
#include "platform/core/World.h"

namespace fl {

class AudioSource;

// Keeps the vehicle's audio sources (engine, siren, ...) together, gathered at start.
class vehiclesoundmanager : public Behaviour {
  public:
    List<Ref<AudioSource>> audioS;

    void onStart() override;

    static void describe(Schema<vehiclesoundmanager>& s);
};

} // namespace fl
