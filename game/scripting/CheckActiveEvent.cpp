/*
 * Turns a component's enable and disable reports into scene actions bound in content. The invoker
 * joins its target's callback list when created, and each report of true or false then makes it
 * run the matching action list in order. It leaves the list it joined when it is destroyed.
 */
#include "game/scripting/CheckActiveEvent.h"

#include "engine/core/World.h"

using namespace engine;

namespace {
const bool s_regEvt = RegisterComponent<CheckActiveEvent>("CheckActiveEvent");
const bool s_regInvoke = RegisterComponent<CheckActiveEventInvoke>("CheckActiveEventInvoke");
// Content writes actions by name.
const bool s_enumNames = RegisterEnum<SceneAction::Act>({{"Activate", SceneAction::Act::Activate},
                                                         {"Deactivate", SceneAction::Act::Deactivate},
                                                         {"Destroy", SceneAction::Act::Destroy},
                                                         {"Enable", SceneAction::Act::Enable},
                                                         {"Disable", SceneAction::Act::Disable}});
} // namespace

void CheckActiveEvent::Reflect(TypeBuilder<CheckActiveEvent>& b) {
    b.Field("CommentAttr", &CheckActiveEvent::CommentAttr);
}

void SceneAction::Reflect(TypeBuilder<SceneAction>& b) {
    b.Field("Obj", &SceneAction::Obj);
    b.Field("Comp", &SceneAction::Comp);
    b.Field("Do", &SceneAction::Do);
}

void SceneAction::Run() const {
    switch (Do) {
    case Act::Activate:
    case Act::Deactivate:
        // One call serves both cases: the comparison gives true for Activate and false for
        // Deactivate. An empty Obj makes the action do nothing.
        if (GameObject* g = Obj.Get()) g->SetActive(Do == Act::Activate);
        return;
    case Act::Destroy:
        if (GameObject* g = Obj.Get()) World::Destroy(g);
        return;
    case Act::Enable:
    case Act::Disable:
        if (Component* c = Comp.Get()) c->SetEnabled(Do == Act::Enable);
        return;
    }
}

void CheckActiveEventInvoke::Reflect(TypeBuilder<CheckActiveEventInvoke>& b) {
    b.Field("m_Target", &CheckActiveEventInvoke::m_Target);
    b.Field("ActionOnActivated", &CheckActiveEventInvoke::ActionOnActivated);
    b.Field("ActionOnDeactivated", &CheckActiveEventInvoke::ActionOnDeactivated);
}

void CheckActiveEventInvoke::OnCreate() {
    if (CheckActiveEvent* t = m_Target.Get()) {
        t->AddEvt(HCallback<bool>::Make(this, &CheckActiveEventInvoke::onChanged));
        // Kept apart from m_Target so that OnDestroy leaves the list that was joined, even if
        // m_Target has been pointed elsewhere since.
        _subscribed = t;
    }
}

void CheckActiveEventInvoke::OnDestroy() {
    // No entry is stored at subscription, so it is built again from the same object and method
    // that OnCreate used.
    if (CheckActiveEvent* t = _subscribed.Get())
        t->RemEvt(HCallback<bool>::Make(this, &CheckActiveEventInvoke::onChanged));
}

void CheckActiveEventInvoke::onChanged(bool active) {
    // A copy: an action may destroy this component's object.
    std::vector<SceneAction> acts = active ? ActionOnActivated : ActionOnDeactivated;
    for (const SceneAction& a : acts) a.Run();
}
