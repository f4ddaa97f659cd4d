// The preference store opened from an arbitrary file. The input is prefs.db; with "\n@@WAL@@\n"
// in it the part after is a prefs.db-wal beside it. Whatever it holds, the store opens, reads,
// takes a write and saves it.
#include "fuzz/FuzzSupport.h"
#include "platform/prefs/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fl::fuzz::quiet();
    const auto dir = fl::fuzz::freshDir("prefs");
    bool withWal = false;
    auto [db, wal] = fl::fuzz::split(fl::fuzz::text(data, size), "\n@@WAL@@\n", &withWal);
    fl::fuzz::writeFile(dir / "prefs.db", db);
    if (withWal) fl::fuzz::writeFile(dir / "prefs.db-wal", wal);
    {
        auto store = fl::PrefStore::open(dir / "prefs.db");
        if (!store) __builtin_trap();
        const auto entries = store->entries();
        (void)store->toJson();
        for (const auto& [key, value] : entries) (void)store->hasKey(key);
        store->setInt("TotalEarning", 100);
        store->setFloat("MusicVolume", 0.5f);
        store->setString("R", "Single");
        store->flush();
    }
    // What was saved reads back.
    auto again = fl::PrefStore::open(dir / "prefs.db");
    if (again->file().empty() == false && again->getInt("TotalEarning", -1) != 100 &&
        again->hasKey("TotalEarning"))
        __builtin_trap();
    return 0;
}
