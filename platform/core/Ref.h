#pragma once
#include "platform/core/EngineError.h"
#include "platform/core/Object.h"

#include <string>
#include <typeinfo>

namespace fl {

[[noreturn]] void throwMissingReference(const std::type_info& type, const void* handle);

// A weak handle: empty, alive, or pointing at an object that is gone. Using an empty or dead
// handle throws the engine's missing-reference error, which the dispatch guard logs.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            index_ = object->handleIndex();
            generation_ = object->handleGeneration();
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.tryGet()) {}

    bool alive() const { return tryGet() != nullptr; }
    explicit operator bool() const { return alive(); }

    // nullptr when empty or dead.
    T* tryGet() const { return static_cast<T*>(Object::resolve(index_, generation_)); }
    T& get() const {
        T* p = tryGet();
        if (!p) throwMissingReference(typeid(T), this);
        return *p;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

    bool operator==(const Ref& o) const {
        return index_ == o.index_ && generation_ == o.generation_;
    }
    bool operator==(const T* p) const { return tryGet() == p; }
    void reset() { index_ = generation_ = 0; }

  private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

} // namespace fl
