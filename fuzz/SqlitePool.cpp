/*
 * Gives SQLite an allocator whose blocks come in power-of-two classes, each class with its own
 * free list. A request takes the head of its class's list, or carves a new block from a mapped
 * chunk when that list is empty, and a free pushes the block back. The lists and the chunk
 * position are plain globals without a lock, which holds because SQLite is put in single-thread
 * mode here.
 */
#include "fuzz/SqlitePool.h"

#include <cstddef>
#include <cstring>
#include <sqlite3.h>
#include <sys/mman.h>

namespace fl::fuzz {
namespace {

// Size classes of powers of two from 16 bytes; each block starts with its class.
constexpr int kClasses = 28;
constexpr size_t kHeader = 16; // keeps SQLite's 8-byte alignment, and more
struct Free {
    Free* next;
};
Free* lists[kClasses] = {};
char* chunkAt = nullptr;
size_t chunkLeft = 0;

// For n = 100, need is 115 >> 4 = 7, which has 3 significant bits, so the class is 3: 16 << 3 =
// 128 bytes hold the 116 wanted.
int classOf(size_t n) {
    // The smallest c with 16 << c >= n + kHeader.
    const size_t need = (n + kHeader - 1) >> 4;
    return need == 0 ? 0 : 64 - __builtin_clzll(need);
}

void* mapped(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// From chunks of 4 MB mapped for the pool (bigger blocks get a mapping of their own).
void* carve(size_t bytes) {
    if (bytes > (size_t{1} << 20)) return mapped(bytes);
    if (chunkLeft < bytes) {
        constexpr size_t kChunk = size_t{4} << 20;
        chunkAt = static_cast<char*>(mapped(kChunk));
        chunkLeft = chunkAt ? kChunk : 0;
        if (!chunkAt) return nullptr;
    }
    void* p = chunkAt;
    chunkAt += bytes;
    chunkLeft -= bytes;
    return p;
}

int classOfBlock(void* p) {
    int c;
    std::memcpy(&c, static_cast<char*>(p) - kHeader, sizeof c);
    return c;
}

void* poolMalloc(int n) {
    if (n <= 0) return nullptr;
    const int c = classOf(static_cast<size_t>(n));
    // Class 27 is the largest, a 2 GB block whose usable size still fits in an int.
    if (c >= kClasses) return nullptr;
    char* block;
    if (Free* f = lists[c]) {
        lists[c] = f->next;
        block = reinterpret_cast<char*>(f);
    } else {
        block = static_cast<char*>(carve(size_t{16} << c));
        if (!block) return nullptr;
    }
    // Written on reused blocks too: while a block is free, its next pointer lies over the class in
    // the header.
    std::memcpy(block, &c, sizeof c);
    return block + kHeader;
}

void poolFree(void* p) {
    if (!p) return;
    const int c = classOfBlock(p);
    auto* f = reinterpret_cast<Free*>(static_cast<char*>(p) - kHeader);
    f->next = lists[c];
    lists[c] = f;
}

int poolSize(void* p) {
    return p ? static_cast<int>((size_t{16} << classOfBlock(p)) - kHeader) : 0;
}

void* poolRealloc(void* p, int n) {
    if (!p) return poolMalloc(n);
    if (n <= poolSize(p)) return p;
    void* q = poolMalloc(n);
    if (!q) return nullptr;
    // q is of a larger class here, so the old block's whole capacity fits. When poolMalloc fails
    // above, p stays valid and unchanged.
    std::memcpy(q, p, static_cast<size_t>(poolSize(p)));
    poolFree(p);
    return q;
}

int poolRoundup(int n) {
    return n <= 0 ? 0 : static_cast<int>((size_t{16} << classOf(static_cast<size_t>(n))) - kHeader);
}

int poolInit(void*) {
    return SQLITE_OK;
}
void poolShutdown(void*) {}

} // namespace

void installSqlitePool() {
    static const sqlite3_mem_methods methods = {poolMalloc,  poolFree, poolRealloc,  poolSize,
                                                poolRoundup, poolInit, poolShutdown, nullptr};
    // One thread: SQLite's mutexes would only cost.
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

} // namespace fl::fuzz
