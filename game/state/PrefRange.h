#pragma once
#include <string>

namespace fl {
class PrefStore;

// Reads a stored integer that a screen uses as an index, a level, a vehicle, a mode or a
// quality. An absent key gives `def`, the reader's own default. A stored value outside lo..hi is
// brought to the nearer end, and a value of another kind (a string or a float where a number
// belongs) gives `def`; either way one error line names the key and the value. Nothing is
// written: the store keeps what it holds until a screen saves on purpose.
int prefInRange(const PrefStore& prefs, const std::string& key, int def, int lo, int hi);

} // namespace fl
