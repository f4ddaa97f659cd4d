#pragma once
// SQLite's memory for a fuzz target, from free lists of our own instead of the sanitizer's
// allocator. The Debian library is built without lookaside memory, so each statement it parses
// makes hundreds of small allocations; under AddressSanitizer each one costs a stack trace and a
// quarantine slot, which made the store's target several times slower than its own work. SQLite
// is not instrumented, so the sanitizer checked none of its accesses anyway; what our code reads
// from SQLite's memory it copies at once. Blocks are never given back to the system: a long run
// reuses the same few megabytes. SqlitePool.cpp is built without the fuzzer's instrumentation
// (it is bookkeeping, not code under test).

namespace fl::fuzz {

// Call before SQLite's first use (LLVMFuzzerInitialize).
void installSqlitePool();

} // namespace fl::fuzz
