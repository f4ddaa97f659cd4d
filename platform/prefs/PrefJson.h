#pragma once
#include "platform/prefs/PrefValue.h"

#include <string>
#include <string_view>

namespace fl {

// The store as one JSON object, keys in the order they are added (the store adds them sorted):
// integers as integers, floats always with a decimal point or an exponent and read back as the
// same 32-bit float (NaN and infinities have no JSON form: null), strings as UTF-8 (a byte that
// is not part of a valid sequence becomes U+FFFD).
class PrefJson {
  public:
    void add(std::string_view key, const PrefValue& value);
    std::string finish(); // "{}" when nothing was added

  private:
    std::string out_;
};

} // namespace fl
