/*
 * Finds readable class names for messages: the registered name where there is one, else the
 * demangled C++ name without its namespaces.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Schema.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <typeindex>

namespace fl {

namespace {
std::string shortCppName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the std::free deleter. If it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && d ? d.get() : type.name();
    if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
    return name;
}
} // namespace

std::string typeName(const std::type_info& type) {
    if (const ClassInfo* c = ClassRegistry::instance().find(std::type_index(type))) return c->name;
    return shortCppName(type);
}

World& Component::world() const {
    return object_->world();
}

const std::string& Component::className() const {
    if (classInfo_) return classInfo_->name;
    static std::map<std::type_index, std::string> names;
    // Keyed by the dynamic type, so each unregistered class is demangled once. Map entries do not
    // move, which keeps the returned reference valid.
    auto [it, fresh] = names.try_emplace(typeid(*this));
    if (fresh) it->second = shortCppName(typeid(*this));
    return it->second;
}

void throwMissingReference(const std::type_info& type, const void* handle) {
    throw MissingReference(shortCppName(type), handle);
}

} // namespace fl
