#pragma once
// Relays of a component's enabling and disabling: CheckActiveEvent tells its listeners true when it is
// enabled and false when disabled; CheckActiveEventInvoke runs designer-set scene actions on those reports.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"

#include <cstdint>
#include <vector>

class CheckActiveEvent : public engine::Component {
public:
    bool CommentAttr = false; // designer's note flag

    void AddEvt(const HCallback<bool>::Entry& e) { _evtActiveChanged.AddUnique(e); }
    void RemEvt(const HCallback<bool>::Entry& e) { _evtActiveChanged.Remove(e); }

    void OnEnable() override { _evtActiveChanged.Invoke(true); }
    void OnDisable() override { _evtActiveChanged.Invoke(false); }

    static void Reflect(engine::TypeBuilder<CheckActiveEvent>& b);

private:
    HCallback<bool> _evtActiveChanged;
};

// One scene action a designer binds: show, hide or destroy an object, or enable or disable a component.
struct SceneAction {
    enum class Act : int32_t { Activate = 0, Deactivate = 1, Destroy = 2, Enable = 3, Disable = 4 };
    engine::Ref<engine::GameObject> Obj; // for Activate, Deactivate, Destroy
    engine::Ref<engine::Component> Comp; // for Enable, Disable
    Act Do = Act::Activate;

    void Run() const;
    static void Reflect(engine::TypeBuilder<SceneAction>& b);
};

class CheckActiveEventInvoke : public engine::Component {
public:
    engine::Ref<CheckActiveEvent> m_Target;
    std::vector<SceneAction> ActionOnActivated;
    std::vector<SceneAction> ActionOnDeactivated;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CheckActiveEventInvoke>& b);

private:
    void onChanged(bool active);
    engine::Ref<CheckActiveEvent> _subscribed;
};
