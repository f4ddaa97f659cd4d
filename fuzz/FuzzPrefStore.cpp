// The preference store opened from an arbitrary file. The input is prefs.db; with "\n@@WAL@@\n"
// in it the part after is a prefs.db-wal beside it. Whatever it holds, the store opens, reads,
// takes a write and saves it. The files live in memory (MemoryPrefFiles): the store's recovery
// runs as on disk, at about a thousand inputs a second instead of tens.
#include "fuzz/FuzzSupport.h"
#include "fuzz/SqlitePool.h"
#include "platform/prefs/MemoryPrefFiles.h"
#include "platform/prefs/PrefStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::fuzz::installSqlitePool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    static fl::MemoryPrefFiles files;
    // Everything this input made is freed before it ends: libFuzzer takes an input whose
    // allocations outlive it for a leak, and checks the whole heap after each such input.
    struct Forget {
        ~Forget() {
            files.clear();
            fl::Log::clear();
        }
    } forget;
    const std::filesystem::path db = "/fuzz/prefs/prefs.db";
    bool withWal = false;
    auto [bytes, wal] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@WAL@@\n", &withWal);
    files.put(db, bytes);
    if (withWal) files.put(db.string() + "-wal", wal);
    bool saved = false;
    {
        auto store = fl::PrefStore::open(db, files);
        if (!store) __builtin_trap();
        const auto entries = store->entries();
        (void)store->toJson();
        for (const auto& [key, value] : entries) (void)store->hasKey(key);
        store->setInt("TotalEarning", 100);
        store->setFloat("MusicVolume", 0.5f);
        store->setString("R", "Single");
        saved = store->saves() && store->flush();
    }
    // What was saved reads back, as the game's next start would load it.
    std::string problem, note;
    auto back = fl::PrefStore::read(db, problem, note, files);
    if (saved && (!back || back->getInt("TotalEarning", -1) != 100)) __builtin_trap();
    return 0;
}
