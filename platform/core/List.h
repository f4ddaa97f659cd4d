#pragma once
#include "platform/core/EngineError.h"

#include <string>
#include <vector>

namespace fl {

// A scene-set list: indexing out of range throws the engine's error instead of reading garbage.
template <class T> class List : public std::vector<T> {
  public:
    using std::vector<T>::vector;
    List(std::vector<T> v) : std::vector<T>(std::move(v)) {}

    // A negative int survives the round trip: -1 becomes the largest size_t, then -1 again as long
    // long, so the message shows -1.
    T& operator[](std::size_t i) { return this->at_checked(i); }
    const T& operator[](std::size_t i) const { return const_cast<List*>(this)->at_checked(i); }
    T& at(long long i) { return at_checked(i); }
    const T& at(long long i) const { return const_cast<List*>(this)->at_checked(i); }
    int count() const { return static_cast<int>(this->size()); }

  private:
    // The check stays small enough to inline into every look-up; the message is built apart.
    T& at_checked(long long i) {
        if (i < 0 || static_cast<std::size_t>(i) >= this->size()) outOfRange(i, this->size());
        return std::vector<T>::operator[](static_cast<std::size_t>(i));
    }
    [[noreturn, gnu::cold, gnu::noinline]] static void outOfRange(long long i, std::size_t n) {
        throw EngineError("index " + std::to_string(i) + " out of range (list of " +
                          std::to_string(n) + ")");
    }
};

} // namespace fl
