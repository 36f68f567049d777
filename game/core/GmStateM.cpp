/*
 * Holds the current and previous game state in statics and announces each change in two passes,
 * the change event and then the late event. Static initialisers register the component and the
 * state names, so content can refer to states by text. SetState is the usual way in, while
 * ResetStatics writes the values directly and fires nothing.
 */
#include "game/core/GmStateM.h"

#include "engine/app/Trace.h"

namespace {
const bool s_registered = engine::RegisterComponent<GmStateM>("GmStateM");
// Content writes game states by name.
const bool s_enumNames = engine::RegisterEnum<GmState>({{"Launch", GmState::Launch},
                                                        {"MakingLevel", GmState::MakingLevel},
                                                        {"MakingStage", GmState::MakingStage},
                                                        {"MakingItem", GmState::MakingItem},
                                                        {"MakingBall", GmState::MakingBall},
                                                        {"Play", GmState::Play},
                                                        {"Goal", GmState::Goal},
                                                        {"Dead", GmState::Dead},
                                                        {"FlushLevel", GmState::FlushLevel}});
} // namespace

// Uses the same spellings as the enum registration above. A value outside the enum gives
// "Unknown".
const char* GmStateName(GmState s) {
    switch (s) {
    case GmState::Launch:
        return "Launch";
    case GmState::MakingLevel:
        return "MakingLevel";
    case GmState::MakingStage:
        return "MakingStage";
    case GmState::MakingItem:
        return "MakingItem";
    case GmState::MakingBall:
        return "MakingBall";
    case GmState::Play:
        return "Play";
    case GmState::Goal:
        return "Goal";
    case GmState::Dead:
        return "Dead";
    case GmState::FlushLevel:
        return "FlushLevel";
    }
    return "Unknown";
}

// Setting the current state again returns early, so _pre keeps its value and no event fires.
void GmStateM::SetState(GmState value) {
    if (value == _cur) return;
    _pre = _cur;
    _cur = value;
    engine::Trace::Emit("state", GmStateName(_cur));
    // Each invocation walks the list as it stood when it began; a listener may call SetState again, and the
    // late event then reports the newer pair.
    Evt change = _eventStChaged;
    // Invoke takes its arguments by reference, here to the statics themselves. If a listener sets
    // a new state, the listeners after it in this walk also receive the newer pair.
    change.Invoke(_cur, _pre);
    // Copied only after the change event has finished, so a late listener added during that event
    // is already called this time.
    Evt late = _eventStChagedLate;
    late.Invoke(_cur, _pre);
}

bool GmStateM::CanMakeItem() {
    // Relies on the numeric order of the enum: 4 to 7 pass, while MakingItem (3) and FlushLevel
    // (8) do not. A state inserted between them changes the result.
    int v = static_cast<int>(_cur);
    return v >= static_cast<int>(GmState::MakingBall) && v <= static_cast<int>(GmState::Dead);
}

void GmStateM::ResetStatics() {
    _cur = _pre = GmState::Launch;
    _eventStChaged = Evt::WithEmptyEntry();
    _eventStChagedLate = Evt::WithEmptyEntry();
}

void GmStateM::OnDestroy() {
    // _cur and _pre keep their values here.
    _eventStChaged = Evt::WithEmptyEntry();
}
