#pragma once
#include <cstdint>

namespace fl {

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

    // Resolves a handle; nullptr when the object is gone or the handle is empty.
    static Object* resolve(uint32_t index, uint32_t generation);
    // Objects gone so far: while it stands still, every handle that resolved still does.
    static uint64_t goneCount();

  private:
    uint32_t index_;
    uint32_t generation_;
};

} // namespace fl
