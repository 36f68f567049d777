/*
 * Drives the static state holder GmStateM through runs of SetState and checks who is told, in
 * which order and with which pair of states. Each Listener is a component that appends
 * "name:previous->current" to a log shared by the whole test, then runs an optional reaction that
 * may change the state or the listener list in the middle of a notification. The fixture resets
 * the statics around each test, so every run begins at Launch.
 */
#include "GameFixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Listener : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Runs after the log entry is written, so whatever a nested change logs comes after the entry
    // that caused it. Left empty, it is skipped.
    std::function<void(Listener&, GmState)> react;
    void OnChange(GmState cur, GmState pre) {
        log->push_back(name + ":" + GmStateName(pre) + "->" + GmStateName(cur));
        if (react) react(*this, cur);
    }
    // Builds a new entry on each call. Adding and removing still match, because entries are equal
    // when target and method are equal.
    GmStateM::Evt::Entry Entry() { return GmStateM::Evt::Make(this, &Listener::OnChange); }
};

// The listener keeps only the address of log, so the caller's vector must outlive every state
// change that reaches it.
Listener* MakeListener(std::vector<std::string>& log, const std::string& name) {
    auto* l = GameObject::Create(name)->AddComponent<Listener>();
    l->log = &log;
    l->name = name;
    return l;
}

} // namespace

using GmStates = GameFixture;

TEST_F(GmStates, SettingTheCurrentStateFiresNothingAndKeepsPre) {
    std::vector<std::string> log;
    Listener* a = MakeListener(log, "a");
    GmStateM::AddEventStateChanged(a->Entry());
    GmStateM::AddEventStateChanged(a->Entry()); // added twice, called once
    GmStateM::SetState(GmState::MakingLevel);
    // Setting the same state again must also leave Pre at Launch; it would read MakingLevel if the
    // pair were shifted anyway.
    GmStateM::SetState(GmState::MakingLevel);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Launch->MakingLevel"}));
    EXPECT_EQ(GmStateM::Pre(), GmState::Launch);
    GmStateM::RemEventStateChanged(a->Entry());
    GmStateM::RemEventStateChanged(a->Entry()); // removing an absent listener is harmless
    GmStateM::SetState(GmState::MakingStage);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(GmStates, ANestedChangeNotifiesEveryoneFirstAndTheOuterLateEventReportsTheNewerPair) {
    std::vector<std::string> log;
    Listener* a = MakeListener(log, "a");
    Listener* b = MakeListener(log, "b");
    Listener* late = MakeListener(log, "late");
    a->react = [](Listener&, GmState cur) {
        // The test for Goal ends the recursion: the nested call comes back here with FlushLevel
        // and does nothing more. That inner round tells a, b and late before the outer one goes on
        // to b, which therefore never hears of Goal.
        if (cur == GmState::Goal) GmStateM::SetState(GmState::FlushLevel);
    };
    GmStateM::AddEventStateChanged(a->Entry());
    GmStateM::AddEventStateChanged(b->Entry());
    GmStateM::AddEventStateChangedLate(late->Entry());
    GmStateM::SetState(GmState::Goal);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Launch->Goal", "a:Goal->FlushLevel", "b:Goal->FlushLevel",
                                             "late:Goal->FlushLevel", "b:Goal->FlushLevel",
                                             "late:Goal->FlushLevel"}));
}

TEST_F(GmStates, AListenerRemovingItselfIsCalledOnceAndTheOthersStillAre) {
    std::vector<std::string> log;
    Listener* a = MakeListener(log, "a");
    Listener* b = MakeListener(log, "b");
    a->react = [](Listener& self, GmState) { GmStateM::RemEventStateChanged(self.Entry()); };
    GmStateM::AddEventStateChanged(a->Entry());
    GmStateM::AddEventStateChanged(b->Entry());
    GmStateM::SetState(GmState::Play);
    GmStateM::SetState(GmState::Goal);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Launch->Play", "b:Launch->Play", "b:Play->Goal"}));
}

TEST_F(GmStates, CanMakeItemOnlyFromMakingBallToDead) {
    const std::pair<GmState, bool> cases[] = {
        {GmState::Launch, false},     {GmState::MakingLevel, false}, {GmState::MakingStage, false},
        {GmState::MakingItem, false}, {GmState::MakingBall, true},   {GmState::Play, true},
        {GmState::Goal, true},        {GmState::Dead, true},         {GmState::FlushLevel, false},
    };
    for (auto [state, expected] : cases) {
        GmStateM::SetState(state);
        EXPECT_EQ(GmStateM::CanMakeItem(), expected) << GmStateName(state);
    }
}

TEST_F(GmStates, DestroyingTheComponentDropsChangeListenersButKeepsLateOnesAndTheState) {
    std::vector<std::string> log;
    Listener* a = MakeListener(log, "a");
    GmStateM::AddEventStateChanged(a->Entry());
    GmStateM::AddEventStateChangedLate(a->Entry());
    GmStateM::SetState(GmState::Play);
    // The component exists only to be destroyed: its end empties the static list of change
    // listeners, while a's own object lives on.
    World::DestroyImmediate(GameObject::Create("S")->AddComponent<GmStateM>()->gameObject());
    log.clear();
    GmStateM::SetState(GmState::Dead);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Play->Dead"})) << "only the late listener is left";
    EXPECT_EQ(GmStateM::Pre(), GmState::Play);
}

TEST_F(GmStates, EveryChangeIsTraced) {
    std::string out;
    Trace::SetSink(&out);
    Trace::SetEnabled(true);
    Trace::SetClock(7, 0.5);
    GmStateM::SetState(GmState::MakingLevel);
    GmStateM::SetState(GmState::MakingLevel);
    Trace::SetEnabled(false);
    // The sink is a local string, so it is detached before the string goes out of scope.
    Trace::SetSink(nullptr);
    EXPECT_EQ(out, "7 0.500 state MakingLevel\n");
}
