#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace fl {

// The engine's one error: thrown by checked accessors (dead handle, index out of range, missing
// component) and caught by the guard around every dispatch, which logs it and goes on.
class EngineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An empty or dead handle was used. `handle` is the Ref's address, so the guard can name the
// scene-set field it is.
class MissingReference : public EngineError {
  public:
    MissingReference(std::string typeName, const void* handle)
        : EngineError("missing reference: the " + typeName + " is not set or no longer exists"),
          typeName_(std::move(typeName)), handle_(handle) {}
    const std::string& typeName() const { return typeName_; }
    const void* handle() const { return handle_; }

  private:
    std::string typeName_;
    const void* handle_;
};

} // namespace fl
