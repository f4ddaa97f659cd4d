#pragma once
#include "platform/core/Subsystem.h"
#include "platform/prefs/PrefStore.h"

namespace fl {

// Saves the frame's preference changes at the end of every frame, in one transaction.
class PrefsFlush : public Subsystem {
  public:
    explicit PrefsFlush(PrefStore& store) : store_(store) {}
    void endFrame(World&) override { store_.flush(); }

  private:
    PrefStore& store_;
};

} // namespace fl
