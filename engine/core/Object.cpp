/*
 * Gives each Object an id and a slot in one shared table, which handles consult to see whether
 * their target still exists. The constructor reuses a freed slot or grows the table; the
 * destructor empties the slot, raises its generation and offers it for reuse.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace {

struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
};

// Slot 0 is reserved so that a zeroed handle is always null.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);
    return slots;
}
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
int s_nextInstanceId = 1;
int s_liveCount = 0;

} // namespace

Object* ObjectHandle::Get() const {
    auto& slots = Slots();
    if (slot == 0 || slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    // Slot 5 freed at generation 1 is reused at generation 2, so an old {5, 1} handle reads null
    // although the slot is occupied.
    return s.gen == gen ? s.obj : nullptr;
}

Object::Object() : _instanceId(s_nextInstanceId++) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        _slot = free.back();
        free.pop_back();
    } else {
        _slot = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[_slot].obj = this;
    ++s_liveCount;
}

Object::~Object() {
    Slot& s = Slots()[_slot];
    s.obj = nullptr;
    ++s.gen; // every handle to this slot now reads null
    FreeSlots().push_back(_slot);
    --s_liveCount;
}

uint32_t Object::Generation() const {
    return Slots()[_slot].gen;
}

int Object::LiveCount() {
    return s_liveCount;
}

} // namespace engine
