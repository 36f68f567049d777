#pragma once
// The process-wide game state: which phase of a level the game is in. Static: read and set without an
// instance. The change event and the late change event are the spine that gems, stars, phases, switches,
// awards and screens listen to.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/core/HCallback.h"

#include <cstdint>

enum class GmState : int32_t {
    Launch = 0,
    MakingLevel = 1,
    MakingStage = 2,
    MakingItem = 3,
    MakingBall = 4,
    Play = 5,
    Goal = 6,
    Dead = 7,
    FlushLevel = 8,
};

const char* GmStateName(GmState s);

class GmStateM : public engine::Component {
public:
    using Evt = HCallback<GmState, GmState>;

    static GmState Cur() { return _cur; }
    static GmState Pre() { return _pre; }
    // Sets the state; a new value fires the change event, then the late event, with (current, previous).
    static void SetState(GmState value);
    // True in MakingBall, Play, Goal and Dead: gems may materialise.
    static bool CanMakeItem();
    static bool IsLaunch() { return _cur == GmState::Launch; }

    static void AddEventStateChanged(const Evt::Entry& func) { _eventStChaged.AddUnique(func); }
    static void RemEventStateChanged(const Evt::Entry& func) { _eventStChaged.Remove(func); }
    static void AddEventStateChangedLate(const Evt::Entry& func) { _eventStChagedLate.AddUnique(func); }
    static void RemEventStateChangedLate(const Evt::Entry& func) { _eventStChagedLate.Remove(func); }

    // Back to the process-start values (tests).
    static void ResetStatics();

    // The scene's GmStateM drops every change listener when it goes.
    void OnDestroy() override;

private:
    static inline GmState _cur = GmState::Launch;
    static inline GmState _pre = GmState::Launch;
    static inline Evt _eventStChaged = Evt::WithEmptyEntry();
    static inline Evt _eventStChagedLate = Evt::WithEmptyEntry();
};
