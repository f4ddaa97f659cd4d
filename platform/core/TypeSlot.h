#pragma once
#include <cstddef>

namespace fl {

// A small number for each type asked about, the same in every world of the process: a table
// indexed by it finds a type's entry without hashing the type's name (a type_index hash reads
// the whole mangled name on every look-up).
class TypeSlot {
  public:
    template <class T> static size_t of() {
        static const size_t slot = next();
        return slot;
    }

  private:
    static size_t next(); // any thread
};

} // namespace fl
