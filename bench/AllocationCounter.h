#pragma once
// Counts the heap allocations of the whole binary: the global operator new replaced by one that
// counts and calls malloc. Include it in one source file of a benchmark binary only.
#include <atomic>
#include <cstdlib>
#include <new>

namespace fl::bench {
inline std::atomic<long long> allocationCount{0};
inline long long allocations() {
    return allocationCount.load(std::memory_order_relaxed);
}
} // namespace fl::bench

// The replacements pair malloc with free; GCC cannot see that through the inlined calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    fl::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
