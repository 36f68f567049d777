// PHTpl through the pool: a template made at a marker in game space (with the marker's turn) or on the
// ground overlay under the level folder, and nothing without its template or marker.

#include "ScriptFixture.h"
#include "engine/core/Content.h"
#include "engine/core/Transform.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/PoolM.h"
#include "game/ground/DFolderM.h"
#include "game/scripting/PhaseKinds.h"

using namespace engine;
using namespace GOAP;

namespace {

// Points the content root at the test fixtures for each test and builds Root, Managers and Level
// before a gimmick is made. The template cache is cleared after each change of root, so a template
// loaded under one root is not served under the other.
struct PHTplRun : ScriptFixture {
    std::string oldRoot;
    GameObject* folder = nullptr;
    void SetUp() override {
        ScriptFixture::SetUp();
        oldRoot = Content::Root();
        Content::SetRoot(DRIPDALE_TEST_DIR "/fixtures");
        Templates::ClearCache();
        GameObject* root = GameObject::Create("Root");
        root->SetTag("Root");
        GameObject* mgrs = GameObject::Create("Managers", root);
        mgrs->AddComponent<PoolM>();
        mgrs->AddComponent<EffectLoaderM>();
        folder = GameObject::Create("Level", root);
        // The level stands two units along x, so the marker at x 2.1 is expected at 0.1, both in
        // game space and local to this folder.
        folder->transform()->SetPosition({2, 0, 0});
        folder->AddComponent<DFolderM>();
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        Content::SetRoot(oldRoot);
        Templates::ClearCache();
    }
    // The fields are spliced into the PHTpl as they are, so they must be JSON members without an
    // outer comma. The probe at step 1 logs "next nom" once the PHTpl has ended its step.
    GameObject* Gimmick(const std::string& fields) {
        return Make(R"({"name": "G", "components": [{"type": "PHTpl", )" + fields +
                    R"(}, {"type": "PHProbe", "_phIdx": 1, "_memo": "next"}],
            "children": [{"name": "Mk", "transform": {"pos": [2.1, 0.2, 0.3], "rot": [0, 90, 0]}}]})");
    }
    static Transform* Crate() {
        GameObject* found = nullptr;
        // Returning false ends the walk at the first match. Looking for the Lid as well keeps out
        // an object whose name merely starts with Crate.
        World::VisitObjects(false, [&](GameObject* g) {
            if (g->name.rfind("Crate", 0) == 0 && g->Find("Lid")) found = g;
            return !found;
        });
        return found ? found->transform() : nullptr;
    }
};

TEST_F(PHTplRun, MakesTheTemplateAtTheMarkerInGameSpace) {
    Gimmick(R"("m_tpl": "gimmicks/Crate.json", "m_pos": "Mk", "_delay": 0.1)");
    // Two frames are about 0.03 s, short of the 0.1 s delay; six more make about 0.13 s.
    Frames(2);
    EXPECT_EQ(Crate(), nullptr) << "not before _delay";
    Frames(6);
    ASSERT_NE(Crate(), nullptr);
    EXPECT_NEAR(Crate()->Position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(Crate()->Position().z, 0.3f, 1e-5f);
    EXPECT_NEAR(Crate()->EulerAngles().y, 90.0f, 0.01f);
    EXPECT_EQ(Log(), "next nom");
}

TEST_F(PHTplRun, OnTheOverlayItStandsUnderTheLevelFolder) {
    Gimmick(R"("m_tpl": "gimmicks/Crate.json", "m_pos": "Mk", "m_space": 1)");
    Frames(2);
    ASSERT_NE(Crate(), nullptr);
    EXPECT_EQ(Crate()->gameObject()->Parent(), folder);
    EXPECT_NEAR(Crate()->LocalPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(Crate()->LocalPosition().y, 0.5f, 1e-5f); // the overlay height
}

TEST_F(PHTplRun, WithoutItsMarkerItDoesNothingAndNeverEndsItsStep) {
    Gimmick(R"("m_tpl": "gimmicks/Crate.json")");
    Frames(10);
    EXPECT_EQ(Crate(), nullptr);
    EXPECT_EQ(Log(), "");
}

} // namespace
