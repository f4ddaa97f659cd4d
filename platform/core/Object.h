#pragma once
#include <cstdint>

namespace fl {

class Object;

// A slot of the handle table: the object in it and the generation its handles must carry.
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Base of everything a weak handle can point at (scene objects and components). Each object owns
// a slot in the handle table; the slot's generation moves on when the object goes, so every Ref
// to it reads as dead from then on, even after the slot is reused.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

    // Resolves a handle; nullptr when the object is gone or the handle is empty. Inline: every
    // use of a Ref comes here.
    static Object* resolve(uint32_t index, uint32_t generation) {
        if (index == 0) return nullptr;
#ifdef FL_THREAD_CHECKS
        checkUse();
#endif
        if (index >= slotCount_) return nullptr;
        const HandleSlot& s = slots_[index];
        return s.generation == generation ? s.object : nullptr;
    }
    // Objects gone so far: while it stands still, every handle that resolved still does.
    static uint64_t goneCount();

  private:
    static void checkUse(); // main thread only (debug builds)
    // The table as resolve() reads it, kept up to date as it grows; constant-initialised, so a
    // handle resolved before the first object exists reads as empty.
    static inline const HandleSlot* slots_ = nullptr;
    static inline uint32_t slotCount_ = 0;

    uint32_t index_;
    uint32_t generation_;
};

} // namespace fl
