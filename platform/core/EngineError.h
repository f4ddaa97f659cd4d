#pragma once
#include <stdexcept>
#include <string>

namespace fl {

// The engine's one error: thrown by checked accessors (dead handle, index out of range, missing
// component) and caught by the guard around every dispatch, which logs it and goes on.
class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace fl
