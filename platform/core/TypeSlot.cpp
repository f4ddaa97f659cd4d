/*
 * Hands out slot numbers from one atomic counter, starting at 0.
 */
#include "platform/core/TypeSlot.h"

#include <atomic>

namespace fl {

size_t TypeSlot::next() {
    static std::atomic<size_t> count{0};
    return count.fetch_add(1);
}

} // namespace fl
