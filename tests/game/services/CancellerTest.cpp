// Cancellers of the haptics and of the quality check are held by handle: a component destroyed without
// removing itself no longer holds anything back.

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/rendering/QualityM.h"
#include "game/services/HapticM.h"

using namespace engine;

namespace {
// Checks that QualityM and HapticM are held back only while a registered component is alive and
// not yet removed. Holder is an empty component that gives the test a lifetime to control. Two of
// them are registered with both managers; one is removed by call, the other only has its object
// destroyed, so each way out is seen alone.
struct Holder : Component {};
} // namespace

struct Cancellers : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        HapticM::ResetStatics();
    }
    void TearDown() override {
        HapticM::ResetStatics();
        GameFixture::TearDown();
    }
};

TEST_F(Cancellers, ADestroyedCancellerNoLongerCancelsAndARemovedOneNeither) {
    QualityM* quality = GameObject::Create("Quality")->AddComponent<QualityM>();
    Holder* kept = GameObject::Create("Kept")->AddComponent<Holder>();
    Holder* lost = GameObject::Create("Lost")->AddComponent<Holder>();
    quality->AddCanceller(kept);
    quality->AddCanceller(lost);
    HapticM::AddCanceller(kept);
    HapticM::AddCanceller(lost);

    quality->RemCanceller(kept);
    HapticM::RemCanceller(kept);
    EXPECT_TRUE(quality->IsCancelled());
    EXPECT_TRUE(HapticM::ExistCanceller());
    HapticM::ImpactGmLight(0.0f);
    EXPECT_TRUE(HapticM::Log().empty()) << "cancelled while the other canceller lives";

    // Destroyed at once, so the checks below need no frame in between. The other canceller was
    // removed above, so this one was the last.
    World::DestroyImmediate(lost->gameObject());
    EXPECT_FALSE(quality->IsCancelled()) << "a canceller destroyed without removing itself";
    EXPECT_FALSE(HapticM::ExistCanceller());
    HapticM::ImpactGmLight(0.0f);
    ASSERT_EQ(HapticM::Log().size(), 1u);
    EXPECT_EQ(HapticM::Log()[0], "gm light");
}
