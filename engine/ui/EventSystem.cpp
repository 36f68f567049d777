/*
 * Picks one event system and one input module per frame and lets that module handle the input.
 * Enabled systems sit in a shared list whose front is the current one; ProcessAll updates its
 * modules, has UpdateModules choose among them, then runs the chosen one. The pointer table beside
 * it keeps one record per pointer id until it is removed.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace engine {

namespace {

const bool s_registered = RegisterComponent<BaseInputModule>("BaseInputModule", false) &&
                          RegisterComponent<EventSystem>("EventSystem");

// Enabled event systems on active objects, in the order they were enabled.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

} // namespace

// ---- pointer records -------------------------------------------------------------------------------------

PointerEventData& PointerEventTable::GetOrCreate(int pointerId, bool& created) {
    // try_emplace leaves an existing record untouched, so a known pointer keeps its state and
    // created comes back false.
    auto [it, inserted] = _records.try_emplace(pointerId);
    if (inserted) it->second.pointerId = pointerId;
    created = inserted;
    return it->second;
}

PointerEventData* PointerEventTable::Find(int pointerId) {
    auto it = _records.find(pointerId);
    return it == _records.end() ? nullptr : &it->second;
}

bool PointerEventTable::Remove(int pointerId) {
    return _records.erase(pointerId) > 0;
}

// ---- event system ----------------------------------------------------------------------------------------

EventSystem* BaseInputModule::eventSystem() const {
    return gameObject() ? gameObject()->GetComponent<EventSystem>() : nullptr;
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& b) {
    b.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

EventSystem* EventSystem::Current() {
    auto& list = Systems();
    return list.empty() ? nullptr : list.front();
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
    // By now this system is out of the list, so Current no longer returns it while the module is
    // told.
    if (BaseInputModule* m = _module.Get()) m->DeactivateModule();
    _module = nullptr;
}

void EventSystem::UpdateModules() {
    BaseInputModule* next = nullptr;
    // Component order is the priority: the first module that is supported and wants to be active
    // wins.
    for (auto& c : gameObject()->Components())
        if (auto* m = dynamic_cast<BaseInputModule*>(c.get());
            m && m->IsModuleSupported() && m->ShouldActivateModule()) {
            next = m;
            break;
        }
    BaseInputModule* current = _module.Get();
    if (next == current) return;
    if (current) current->DeactivateModule();
    // Set between the two calls, so the old module is told first and the new one already counts as
    // current in ActivateModule.
    _module = next;
    if (next) next->ActivateModule();
}

void EventSystem::ProcessAll() {
    EventSystem* es = Current();
    if (!es) return;
    for (auto& c : es->gameObject()->Components())
        if (auto* m = dynamic_cast<BaseInputModule*>(c.get()); m && m->IsActiveAndEnabled())
            m->UpdateModule();
    // Runs after every active module's UpdateModule, so the choice can rest on this frame's state,
    // and a newly chosen module processes in the same frame.
    es->UpdateModules();
    if (BaseInputModule* m = es->CurrentInputModule()) m->Process();
}

} // namespace engine
