/*
 * Indexes the registered component classes by name and keeps an instance of each class it could
 * create. Type questions are put to these prototypes, which the constructor makes once.
 */
#include "platform/scene/ComponentCatalog.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>

namespace fl {

ComponentCatalog::ComponentCatalog() {
    MainThread::check("building the component catalog");
    for (const ClassInfo* info : ClassRegistry::instance().all()) {
        byName_.emplace(info->name, info);
        // A class without a create function can still be found by name, but accepts() and
        // isBehaviour() answer false for it.
        if (!info->create) continue;
        try {
            prototypes_.emplace(info, info->create());
        } catch (const std::exception& e) {
            // Without a prototype the class is simply never the target of a reference.
            Log::error("component class " + info->name + " cannot be created: " + e.what());
        }
    }
}

ComponentCatalog::~ComponentCatalog() = default;

const ClassInfo* ComponentCatalog::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

bool ComponentCatalog::accepts(const FieldInfo& field, const ClassInfo& cls) const {
    auto it = prototypes_.find(&cls);
    if (it == prototypes_.end() || !it->second) return false;
    // Without a test of its own the field takes its exact type only, so a derived class is
    // refused.
    if (!field.accepts) return field.refType == cls.type;
    return field.accepts(it->second.get());
}

bool ComponentCatalog::isBehaviour(const ClassInfo& cls) const {
    auto it = prototypes_.find(&cls);
    return it != prototypes_.end() && dynamic_cast<const Behaviour*>(it->second.get()) != nullptr;
}

// Registered names win. Other types are demangled and cut after the last "::", so fl::World gives
// "World". The demangled buffer comes from malloc, hence std::free.
std::string ComponentCatalog::nameOf(std::type_index type) const {
    for (auto& [name, info] : byName_)
        if (info->type == type) return name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && d ? d.get() : type.name();
    if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
    return n;
}

} // namespace fl
