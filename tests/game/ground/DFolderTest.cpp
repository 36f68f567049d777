/*
 * Takes a DFolderM through one life: its static transform is null while the folder is inactive,
 * set once it is activated and null again after destruction, and in between it converts between
 * the two spaces.
 */
#include "../core/GameFixture.h"
#include "game/ground/DFolderM.h"

using namespace engine;

using DFolder = GameFixture;

TEST_F(DFolder, TheFolderStartsEmptyAndHoldsItsTransform) {
    GameObject* folder = GameObject::Create("DFolder");
    folder->SetActive(false);
    // A non-zero offset, so that AddPos and SubPos have a visible effect.
    folder->transform()->SetPosition({2.0f, 0.0f, 0.0f});
    GameObject* left = GameObject::Create("Leftover", folder);
    GameObject::Create("Nested", left);
    folder->AddComponent<DFolderM>();
    EXPECT_EQ(DFolderM::Tra(), nullptr);

    folder->SetActive(true);
    EXPECT_EQ(DFolderM::Tra(), folder->transform());
    EXPECT_FALSE(left->ActiveSelf()) << "deactivated at once";
    Frames(1);
    EXPECT_EQ(folder->ChildCount(), 0) << "destroyed at the end of the frame";

    // A child's local position is game space; its world position is sculpt space.
    GameObject* item = GameObject::Create("Item", folder);
    item->transform()->SetLocalPosition({0.1f, 0.2f, -0.3f});
    glm::vec3 sc = item->transform()->Position();
    EXPECT_FLOAT_EQ(sc.x, DFolderM::AddPos({0.1f, 0.2f, -0.3f}).x);
    glm::vec3 gm = DFolderM::SubPos(sc);
    // Only x needs a tolerance: adding 2 and taking it off again rounds away low bits, while y and
    // z have no offset.
    EXPECT_NEAR(gm.x, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(gm.y, 0.2f);
    EXPECT_FLOAT_EQ(gm.z, -0.3f);

    World::DestroyImmediate(folder);
    EXPECT_EQ(DFolderM::Tra(), nullptr);
}
