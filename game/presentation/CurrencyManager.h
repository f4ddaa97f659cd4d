#pragma once
#include "platform/core/World.h"

namespace fl {

class Label;

// The coin counter: shows "TotalEarning" on `CurrencyText`. Only the first counter lives; a
// later one destroys its own object.
class CurrencyManager : public Behaviour {
  public:
    static inline Ref<CurrencyManager> Instance;

    Ref<Label> CurrencyText;

    void onCreate() override;
    void onStart() override;

    // Adds `Amount` (negative spends; the total may go below 0) and shows the stored total.
    void UpdateCurrencyAmount(int Amount);

    static void describe(Schema<CurrencyManager>& s);

  private:
    void show();
};

} // namespace fl
