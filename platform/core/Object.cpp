#include "platform/core/Object.h"

#include "platform/core/MainThread.h"

#include <vector>

namespace fl {
namespace {
using Slot = HandleSlot;
struct HandleTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 stays empty: index 0 is the empty handle
    std::vector<uint32_t> free;
    uint64_t gone = 0;
};
HandleTable& table() {
    // Built inside the first Object's constructor, so it outlives static objects.
    static HandleTable t;
    return t;
}
} // namespace

Object::Object() {
    MainThread::check("creating an engine object");
    auto& t = table();
    if (t.free.empty()) {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        slots_ = t.slots.data();
        slotCount_ = static_cast<uint32_t>(t.slots.size());
    } else {
        index_ = t.free.back();
        t.free.pop_back();
    }
    t.slots[index_].object = this;
    generation_ = t.slots[index_].generation;
}

Object::~Object() {
    auto& t = table();
    t.slots[index_].object = nullptr;
    ++t.slots[index_].generation;
    t.free.push_back(index_);
    ++t.gone;
}

uint64_t Object::goneCount() {
    return table().gone;
}

void Object::checkUse() {
    MainThread::check("using an engine handle");
}

} // namespace fl
