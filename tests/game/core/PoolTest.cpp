/*
 * Checks how PoolM hands out instances of a template and takes them back. An instance counts as
 * free once it is inactive, so the tests return one simply by calling SetActive(false). A request
 * reuses the first free instance of that template or makes a new one, and sets its parent and pose
 * afresh either way. One form of the request takes a parent, the other a world position and
 * rotation. Lists are kept per template path and die with the pool.
 */
#include "GameFixture.h"
#include "engine/core/Content.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "game/core/PoolM.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

using namespace engine;

namespace {

// Templates from fixtures/effects; the pool on "Root/Managers".
struct PoolFixture : GameFixture {
    std::string oldRoot;
    GameObject* root = nullptr;
    PoolM* pool = nullptr;
    const TemplateRef spark{"effects/Spark.json"};

    void SetUp() override {
        GameFixture::SetUp();
        oldRoot = Content::Root();
        Content::SetRoot(DRIPDALE_TEST_DIR "/fixtures");
        // Templates read under another content root must not answer for the same paths here.
        Templates::ClearCache();
        root = GameObject::Create("Root");
        root->SetTag("Root");
        // The pool sits one level below the root, so that its own object and its topmost ancestor
        // can be told apart.
        pool = GameObject::Create("Managers", root)->AddComponent<PoolM>();
    }
    void TearDown() override {
        GameFixture::TearDown();
        Content::SetRoot(oldRoot);
        // Cleared after the root is restored, so that no fixture template reaches the tests that
        // follow.
        Templates::ClearCache();
    }
    // Angles are in degrees and get a wider tolerance than positions and scales.
    static void ExpectPose(const Transform* t, glm::vec3 pos, glm::vec3 euler, glm::vec3 scale) {
        EXPECT_NEAR(glm::distance(t->LocalPosition(), pos), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(t->LocalEulerAngles(), euler), 0.0f, 1e-3f) << t->LocalEulerAngles().y;
        EXPECT_NEAR(glm::distance(t->LocalScale(), scale), 0.0f, 1e-5f);
    }
};

// glm's quaternion constructor takes w first, so this is the identity.
const glm::quat NO_ROT(1.0f, 0.0f, 0.0f, 0.0f);

} // namespace

TEST_F(PoolFixture, ARequestWhileTheFirstIsActiveMakesASecondAndReuseFollowsCreationOrder) {
    GameObject* a = pool->GetInstanceGO(spark, glm::vec3(0.0f), NO_ROT);
    GameObject* b = pool->GetInstanceGO(spark, glm::vec3(0.0f), NO_ROT);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    b->SetActive(false);
    a->SetActive(false);
    // GetPooled only looks: it leaves a inactive, so the request below finds a again and switches
    // it on. The next request then moves on to b.
    EXPECT_EQ(pool->GetPooled(spark), a) << "the first free one in creation order, not the last freed";
    EXPECT_EQ(pool->GetInstanceGO(spark, glm::vec3(0.0f), NO_ROT), a);
    EXPECT_EQ(pool->GetInstanceGO(spark, glm::vec3(0.0f), NO_ROT), b);
    EXPECT_TRUE(a->ActiveSelf() && b->ActiveSelf());
    EXPECT_EQ(pool->GetPooledList(spark).size(), 2u) << "the pool grows only to the most active at once";
    EXPECT_EQ(pool->GetPooled(spark), nullptr);
}

TEST_F(PoolFixture, AReusedInstanceWithAParentGetsTheTemplatesLocalPoseBack) {
    GameObject* p1 = GameObject::Create("P1");
    GameObject* p2 = GameObject::Create("P2");
    // The second parent is moved and scaled so that keeping the world pose instead of the local
    // one would give different local values.
    p2->transform()->SetPosition({5, 0, 0});
    p2->transform()->SetLocalScale(glm::vec3(3.0f));
    GameObject* a = pool->GetInstanceGO(spark, p1->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent(), p1);
    ExpectPose(a->transform(), {0, 0.25f, 0}, {0, 45, 0}, glm::vec3(2.0f));

    // Spoils all three parts of the pose, so that each must be restored from the template and none
    // can pass by being left alone.
    a->transform()->SetLocalPosition({7, 7, 7});
    a->transform()->SetLocalEulerAngles({10, 20, 30});
    a->transform()->SetLocalScale(glm::vec3(0.1f));
    a->SetActive(false);
    EXPECT_EQ(pool->GetInstanceGO(spark, p2->transform()), a);
    EXPECT_EQ(a->Parent(), p2);
    EXPECT_TRUE(a->ActiveSelf());
    ExpectPose(a->transform(), {0, 0.25f, 0}, {0, 45, 0}, glm::vec3(2.0f));
}

TEST_F(PoolFixture, APlacedInstanceLivesUnderTheTopmostAncestorAtTheWorldPoseWithTheTemplatesScale) {
    glm::quat rot = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    GameObject* a = pool->GetInstanceGO(spark, {1, 2, 3}, rot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_NEAR(glm::distance(a->transform()->Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // A dot product of 1 between unit quaternions means the same rotation.
    EXPECT_NEAR(glm::dot(a->transform()->Rotation(), rot), 1.0f, 1e-5f);

    // Moved to another parent and rescaled while in use. On reuse the world position must be the
    // requested one and the scale must return from 9 to the template's 2.
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    a->SetParent(elsewhere);
    a->transform()->SetLocalScale(glm::vec3(9.0f));
    a->SetActive(false);
    EXPECT_EQ(pool->GetInstanceGO(spark, {-4, 0, 0}, NO_ROT), a);
    EXPECT_NEAR(glm::distance(a->transform()->Position(), glm::vec3(-4, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(a->transform()->LocalScale(), glm::vec3(2.0f)), 0.0f, 1e-5f);
}

TEST_F(PoolFixture, UnknownAndBrokenTemplatesGiveNullAndLeaveEmptyLists) {
    const TemplateRef other{"effects/Ripple.json"};
    // Asking is enough to create the entry for a path: the lookup returns null but leaves an empty
    // list behind.
    EXPECT_EQ(pool->GetPooled(other), nullptr);
    EXPECT_TRUE(pool->GetAllPooledDic().contains(other.path));
    EXPECT_TRUE(pool->GetPooledList(other).empty());

    const TemplateRef broken{"effects/Broken.json"}, missing{"effects/Missing.json"};
    EXPECT_EQ(pool->GetInstanceGO(broken, glm::vec3(0.0f), NO_ROT), nullptr);
    EXPECT_EQ(pool->GetInstanceGO(missing, nullptr), nullptr);
    EXPECT_TRUE(pool->GetPooledList(broken).empty());
    EXPECT_TRUE(pool->GetPooledList(missing).empty());
}

TEST_F(PoolFixture, InstancesDestroyedElsewhereAreNeverHandedOut) {
    GameObject* folder = GameObject::Create("Folder");
    // The instance hangs under the folder and is destroyed along with it, without the pool being
    // told.
    GameObject* a = pool->GetInstanceGO(spark, folder->transform());
    a->SetActive(false);
    World::Destroy(folder);
    Frames(1);
    GameObject* b = pool->GetInstanceGO(spark, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->ActiveSelf());
    // The dead entry has been dropped, so only the new instance is counted.
    EXPECT_EQ(pool->GetPooledList(spark).size(), 1u);
}

TEST_F(PoolFixture, DestroyingThePoolDestroysEveryInstanceAndEmptiesTheTable) {
    GameObject* outside = GameObject::Create("Outside");
    Ref<GameObject> a = pool->GetInstanceGO(spark, outside->transform());
    Ref<GameObject> b = pool->GetInstanceGO(spark, glm::vec3(0.0f), NO_ROT);
    b->SetActive(false);
    // Destroys "Managers" only. One instance lives under Outside and the other under the root, so
    // neither goes as a child of the pool; the pool itself has to destroy both, active or not.
    World::Destroy(pool->gameObject());
    Frames(1);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_FALSE(PoolM::IsExistSton());
}
