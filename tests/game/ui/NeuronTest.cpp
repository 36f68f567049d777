// The UI animation system: signals along links, animation records and the helpers that start, loop and
// finish them.

#include "../core/GameFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/NeuronSystem.h"

using namespace engine;
using namespace NeuronSystem;

namespace {

// A neuron that counts the signals reaching it.
struct CountingNeuron : UINeuronBase {
    // Counts reactions rather than attempts: a signal that the base class holds back never gets
    // here.
    int received = 0;
    std::vector<TransmType> types;

protected:
    // Replaces the reaction with bookkeeping, so that a test can tell how often the neuron reacted
    // and to which type. The other two arguments are ignored.
    void onTransmission(TransmType t, float, const Pass&) override {
        ++received;
        types.push_back(t);
    }
    void init() override {}
};

// A float owner for TweenValF records.
struct FloatOwner : Component, ITweenValF {
    // Records reach this value through the two methods below, so a test can read an animation's
    // progress directly or reset it between signals.
    float v = 0.0f;
    float TweenValF() const override { return v; }
    void SetTweenValF(float x) override { v = x; }
};

// Neurons share static state, which is why it is reset both before and after each test. A test
// builds its objects under the inactive root, fills their lists and then activates the root.
struct Neurons : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        UINeuronBase::ResetStatics();
        root = GameObject::Create("Screen");
        root->SetActive(false); // lists are filled before the first neuron initialises them all
    }
    void TearDown() override {
        UINeuronBase::ResetStatics();
        GameFixture::TearDown();
    }
    GameObject* Obj(const char* name) {
        GameObject* g = RectTransform::CreateObject(name, root);
        return g;
    }
    // Leaves transmSrc and transmDest at their defaults, which respond to StartFadeInAnim. A test
    // that needs another signal changes them on the returned link.
    static TransmStruct Link(UINeuronBase* to, float delay = 0.0f, float timeScale = 1.0f) {
        TransmStruct l;
        l.neuron = to;
        l.delay = delay;
        l.timeScale = timeScale;
        return l;
    }
    // The direction decides what v means. With Fr the fade starts at v and runs to the other end,
    // so Fr 1 ends at 0 and Fr 0 at 1; with To it ends at v.
    static AnimStruct Alpha(FrToType dir, float v, float time = 0.4f) {
        AnimStruct a;
        a.propType = PropType::alpha;
        a.vType = valType::Flt;
        a.fromTo = dir;
        a.v1Flt = v;
        a.time = time;
        return a;
    }
    GameObject* root = nullptr;
};

} // namespace

TEST_F(Neurons, AChainFiresEachNeuronOncePerSignalAndACycleEnds) {
    auto* a = Obj("A")->AddComponent<UINeuron>();
    auto* b = Obj("B")->AddComponent<UINeuron>();
    auto* c = Obj("C")->AddComponent<CountingNeuron>();
    // A -> B -> C, A -> C, B -> A (a cycle), the B -> A link delayed so that the chain is still going.
    a->TransmList = {Link(b), Link(c)};
    b->TransmList = {Link(c), Link(a, 0.1f)};
    // Runs from A to C like the direct link but listens for Cancel and passes on Sp1. The fade-in
    // signals must therefore leave it alone, and the type C records shows that the signal was
    // translated.
    TransmStruct cancel = Link(c);
    cancel.transmSrc = TransmType::Cancel;
    cancel.transmDest = TransmType::Sp1;
    a->TransmList.push_back(cancel);
    root->SetActive(true);

    a->StartFadeInAnim();
    // Long enough for the 0.1 s link to bring the signal back to A. If A fired again, C would be
    // reached once more and the count would exceed 1.
    Frames(30);
    EXPECT_EQ(c->received, 1) << "two routes, one reaction";
    a->StartFadeInAnim();
    Frames(30);
    EXPECT_EQ(c->received, 2) << "a new signal is a new chain";
    a->StartCancelAnim();
    Frames(2);
    ASSERT_EQ(c->received, 3) << "only links bound to the signal fire";
    EXPECT_EQ(c->types.back(), TransmType::Sp1) << "the link's destination signal is sent";
}

TEST_F(Neurons, LinksDelayOnRealTimeSkipInvalidOnesAndCheckConditions) {
    auto* a = Obj("A")->AddComponent<UINeuron>();
    auto* c = Obj("C")->AddComponent<CountingNeuron>();
    GameObject* hidden = Obj("Hidden");
    auto* h = hidden->AddComponent<CountingNeuron>();
    hidden->SetActive(false);
    // Has no delay, so if it fired C would count 1 at once and the check for 0 after 0.4 s would
    // fail.
    TransmStruct off = Link(c);
    off.valid = false;
    TransmStruct whenActive = Link(h);
    whenActive.neuroType = NeuroType::CheckActive;
    whenActive.checkActive = true;
    // Both conditional links lead to the same inactive neuron and differ only in the state they
    // ask for. Exactly one can match, so a count of 2 would mean the condition was ignored and 0
    // that neither link fired.
    TransmStruct whenInactive = whenActive;
    whenInactive.checkActive = false;
    a->TransmList = {off, Link(c, 0.5f), whenActive, whenInactive};
    root->SetActive(true);

    Time::SetTimeScale(0.0f); // a paused game still routes its UI signals
    a->StartFadeInAnim();
    Frames(20, 0.02); // 0.4 s
    EXPECT_EQ(c->received, 0) << "still waiting for the 0.5 s delay";
    Frames(10, 0.02);
    EXPECT_EQ(c->received, 1) << "the invalid link never fired";
    EXPECT_EQ(h->received, 1) << "only the link whose active-state condition holds";
}

TEST_F(Neurons, AlphaFadesSettleTheObjectsStateAtTheirEnd) {
    GameObject* out = Obj("Out");
    auto* fadeOut = out->AddComponent<UIAnim>();
    fadeOut->AnimList = {Alpha(FrToType::Fr, 1.0f)};
    GameObject* in = Obj("In");
    auto* fadeIn = in->AddComponent<UIAnim>();
    fadeIn->AnimList = {Alpha(FrToType::Fr, 0.0f)};
    root->SetActive(true);
    auto* cgIn = in->GetComponent<CanvasGroup>();
    ASSERT_NE(cgIn, nullptr) << "init adds the canvas group an alpha record needs";

    fadeOut->StartFadeInAnim();
    fadeIn->StartFadeInAnim();
    EXPECT_FLOAT_EQ(cgIn->alpha, 0.0f) << "Fr writes the given value at once";
    // Lands in the middle of the 0.4 s fade; the wide bounds keep the check independent of the
    // easing curve.
    Frames(12);
    EXPECT_GT(cgIn->alpha, 0.05f);
    EXPECT_LT(cgIn->alpha, 0.95f);
    EXPECT_TRUE(out->ActiveSelf()) << "a fade under way leaves the object active";
    Frames(20);
    EXPECT_FLOAT_EQ(cgIn->alpha, 1.0f);
    EXPECT_TRUE(cgIn->blocksRaycasts);
    EXPECT_FALSE(out->ActiveSelf()) << "a fade to 0 deactivates";
    EXPECT_FLOAT_EQ(out->GetComponent<CanvasGroup>()->alpha, 0.0f);
}

TEST_F(Neurons, TimeScaleZeroOnALinkJumpsToTheEndAfterItsOwnDelay) {
    auto* a = Obj("A")->AddComponent<UINeuron>();
    GameObject* p = Obj("Panel");
    auto* anim = p->AddComponent<UIAnim>();
    AnimStruct move;
    move.propType = PropType::ancPos;
    move.vType = valType::V2;
    // With fromTo at its default, the given vector is where the move ends.
    move.v1Vec2 = {100, 50};
    move.time = 1.0f;
    // On its own timing this move would end after 2 + 1 = 3 s. The link's time scale of 0 has to
    // cancel both the delay and the duration.
    move.delay = 2.0f;
    anim->AnimList = {move, Alpha(FrToType::Fr, 1.0f)};
    a->TransmList = {Link(anim, 0.1f, 0.0f)};
    root->SetActive(true);

    a->StartFadeInAnim();
    // Three frames make 0.06 s, short of the link's 0.1 s delay, and three more make 0.12 s, just
    // past it. So the link's own delay still counts although its time scale is 0.
    Frames(3, 0.02);
    EXPECT_EQ(p->GetComponent<RectTransform>()->AnchoredPosition(), glm::vec2(0, 0));
    Frames(3, 0.02);
    EXPECT_EQ(p->GetComponent<RectTransform>()->AnchoredPosition(), glm::vec2(100, 50));
    EXPECT_FALSE(p->ActiveSelf()) << "alpha settled at once";
}

TEST_F(Neurons, RecordsChainTheirTimingAndASecondSignalKillsTheFirst) {
    GameObject* g = Obj("Panel");
    auto* owner = g->AddComponent<FloatOwner>();
    auto* anim = g->AddComponent<UIAnim>();
    AnimStruct first;
    first.propType = PropType::TweenValF;
    first.vType = valType::Flt;
    first.tarComp = owner;
    first.v1Flt = 10.0f;
    first.time = 0.5f;
    // The copy keeps the target and the 0.5 s duration. The time base makes it begin when the
    // first record ends, and isRelative adds its 5 to the value found there: 10 + 5 = 15 after 1.0
    // s.
    AnimStruct second = first;
    second.v1Flt = 5.0f;
    second.isRelative = true;
    second.timeBaseType = TimeBaseType::完了後;
    anim->AnimList = {first, second};
    root->SetActive(true);

    anim->StartFadeInAnim();
    Frames(25, 0.02); // 0.5 s: the first is done, the second begins
    // The tolerance allows for the second record having already moved the value a little in the
    // same frame.
    EXPECT_NEAR(owner->v, 10.0f, 0.3f);
    Frames(35, 0.02);
    EXPECT_FLOAT_EQ(owner->v, 15.0f) << "relative, counted from the end of the first";
    EXPECT_FLOAT_EQ(anim->preAnDoneTime, 1.0f);

    owner->v = 0.0f;
    // Keeps only the absolute record, so the chained one cannot blur what the next two signals do.
    anim->AnimList.resize(1);
    anim->StartFadeInAnim();
    Frames(10, 0.02);
    float partway = owner->v;
    // Points the other way, so a surviving first animation would keep pulling towards 10 and show
    // up in the checks.
    anim->AnimList[0].v1Flt = -10.0f;
    anim->StartFadeInAnim();
    // A frame of zero length lets the new animation write its value without advancing, so what is
    // read is its starting point.
    Frames(1, 0.0);
    EXPECT_NEAR(owner->v, partway, 0.5f) << "the second signal starts from where the first stood";
    Frames(40, 0.02);
    EXPECT_FLOAT_EQ(owner->v, -10.0f);
}

TEST_F(Neurons, StartersLoopersAndCompleteOnDeactivate) {
    // Each helper starts the UINeuron of its object, which routes to a counter.
    auto* onceN = Obj("OnceCount")->AddComponent<CountingNeuron>();
    auto* everyN = Obj("EveryCount")->AddComponent<CountingNeuron>();
    auto* loopedN = Obj("LoopCount")->AddComponent<CountingNeuron>();
    GameObject* once = Obj("Once");
    once->AddComponent<UINeuron>()->TransmList = {Link(onceN)};
    once->AddComponent<UINeuronAutoStarter>();
    GameObject* every = Obj("Every");
    every->AddComponent<UINeuron>()->TransmList = {Link(everyN)};
    every->AddComponent<UINeuronAutoStartOnActivate>();
    GameObject* spin = Obj("Spin");
    spin->AddComponent<UINeuron>()->TransmList = {Link(loopedN)};
    auto* looper = spin->AddComponent<UINeuronLooper>();
    root->SetActive(true);
    Frames(1);
    // Activating the root was the first start for both. Two more activations bring the second
    // helper to 1 + 2 = 3, while the first stays at 1.
    for (int i = 0; i < 2; ++i) {
        once->SetActive(false);
        once->SetActive(true);
        every->SetActive(false);
        every->SetActive(true);
        Frames(1);
    }
    EXPECT_EQ(onceN->received, 1);
    EXPECT_EQ(everyN->received, 3);

    // A write of the looper's TweenValB restarts its neuron while the object is active.
    looper->SetTweenValB(true);
    // No frame has run since the write, so the restart and its undelayed link are carried out
    // inside the setter.
    EXPECT_EQ(loopedN->received, 1);
    spin->SetActive(false);
    looper->SetTweenValB(true);
    EXPECT_EQ(loopedN->received, 1) << "an inactive looper restarts nothing";

    GameObject* fading = Obj("Fading");
    auto* anim = fading->AddComponent<UIAnim>();
    anim->AnimList = {Alpha(FrToType::To, 0.0f, 1.0f)};
    GameObject* holder = Obj("Holder");
    // Sits on a different object from the animation, so closing the holder must finish a fade that
    // runs elsewhere.
    auto* complete = holder->AddComponent<UIAnimCompleteOnDeactivate>();
    complete->Target = anim;
    anim->StartFadeInAnim();
    // Leaves the 1 s fade well short of its end, so the final state below can only come from the
    // forced completion.
    Frames(10);
    holder->SetActive(false);
    EXPECT_FALSE(fading->ActiveSelf()) << "the fade-out finished and settled";
    EXPECT_FLOAT_EQ(fading->GetComponent<CanvasGroup>()->alpha, 0.0f);
}
