#pragma once
#include "platform/core/Component.h"
#include "platform/core/Schema.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace fl {

// The registered component classes as scene files see them, with one unattached prototype
// instance per class so that "is this class a kind of that one" can be answered without any
// scene object. Built on the main thread from ClassRegistry; immutable afterwards, so a worker
// thread may check scene files against it while the main thread keeps it alive.
//
// Every registered class must be default-constructible and destructible without ever having been
// attached to an object (ClassInfo::create already asks for the first).
class ComponentCatalog {
  public:
    ComponentCatalog(); // main thread: snapshot of ClassRegistry::instance()
    ~ComponentCatalog();
    ComponentCatalog(const ComponentCatalog&) = delete;
    ComponentCatalog& operator=(const ComponentCatalog&) = delete;

    const ClassInfo* find(std::string_view name) const;
    // Whether a component of class `cls` can be the target of the reference field `field`.
    bool accepts(const FieldInfo& field, const ClassInfo& cls) const;
    // Only behaviours have an enabled flag.
    bool isBehaviour(const ClassInfo& cls) const;
    // The registered name of `type`, or its C++ name when it is not registered ("Behaviour").
    std::string nameOf(std::type_index type) const;
    // Classes registered since this snapshot make it stale.
    size_t size() const { return byName_.size(); }

  private:
    std::map<std::string, const ClassInfo*, std::less<>> byName_;
    std::unordered_map<const ClassInfo*, std::unique_ptr<Component>> prototypes_;
};

} // namespace fl
