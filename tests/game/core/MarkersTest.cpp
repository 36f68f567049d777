// Level markers on a hand-made height map: positions by type, sculpt space to game space.

#include "game/core/Markers.h"

#include "../ground/GroundFixture.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/core/EffectLoaderM.h"
#include "game/core/PoolM.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {
// The flat grid gives every marker the same ground height, so the expected values do not depend on
// x and z.
struct Markers : GroundFixture {
    void SetUp() override {
        GroundFixture::SetUp();
        grid->Fill(0.02f);
    }
    // A marker object at a sculpt-space point (the level folder's frame at world (2, 0, 0)).
    template <class T>
    T* At(glm::vec3 sculptPos) {
        GameObject* g = GameObject::Create("Marker");
        g->transform()->SetPosition(sculptPos);
        return g->AddComponent<T>();
    }
};
} // namespace

TEST_F(Markers, EachPositionTypePlacesTheMarkerInGameSpace) {
    // With the grid filled to 0.02, the ground point comes out at 0.07, which is 0.05 higher.
    // Float takes the larger of that and the marker's own height: 0.0 gives 0.07 and 0.3 stays
    // 0.3. Fix keeps -0.2 even though it lies below the ground.
    struct Case {
        MarkerRef::TypPos typ;
        float markerY;
        float expectedY;
    } cases[] = {
        {MarkerRef::TypPos::Land, 0.3f, 0.07f},  // the ground raised by HeightFromLand
        {MarkerRef::TypPos::Float, 0.0f, 0.07f}, // below the ground: the ground point
        {MarkerRef::TypPos::Float, 0.3f, 0.3f},  // above it: its own height
        {MarkerRef::TypPos::Fix, -0.2f, -0.2f},
    };
    for (const Case& c : cases) {
        // Sculpt x 2.1 less the folder's offset of 2 gives the 0.1 expected below; z passes
        // through unchanged.
        auto* m = At<MarkerRef>({2.1f, c.markerY, -0.15f});
        m->PosTyp = c.typ;
        glm::vec3 p = m->GmSpcPos();
        EXPECT_NEAR(p.x, 0.1f, 1e-5f) << "sculpt space is game space moved 2 m along +x";
        EXPECT_NEAR(p.z, -0.15f, 1e-5f);
        EXPECT_NEAR(p.y, c.expectedY, 1e-5f) << static_cast<int>(c.typ) << " at " << c.markerY;
    }
}

// The marker's own height of 0.4 plays no part in the focus point, which takes the ground's 0.07.
TEST_F(Markers, AFocusMarkerLandsOnTheGroundAndCanTakeItsCameraFromATemplateTransform) {
    auto* f = At<MarkerFocus>({2.0f, 0.4f, 0.2f});
    glm::vec3 p = f->FocusPos();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.07f, 1e-5f);
    EXPECT_FALSE(f->UsePeek());
    GameObject* cam = GameObject::Create("CamAt");
    cam->transform()->SetPosition({2.3f, 0.9f, -0.8f});
    f->TplTra_ = cam->transform();
    // The template transform is a sculpt-space point too: x goes from 2.3 to 0.3, while the height
    // of 0.9 is kept and not brought down to the ground.
    glm::vec3 c = f->UniqueCamPos();
    EXPECT_NEAR(glm::length(c - glm::vec3(0.3f, 0.9f, -0.8f)), 0.0f, 1e-5f);
}

namespace {
struct GemMarkers : GroundFixture {
    void SetUp() override {
        GroundFixture::SetUp();
        grid->Fill(0.02f);
        // A template cached earlier under the same path would hide the file written below.
        Templates::ClearCache();
        GameObject* root = GameObject::Create("Root");
        root->AddComponent<PoolM>();
        fx = root->AddComponent<EffectLoaderM>();
        tpl = (std::filesystem::temp_directory_path() / "dd-gem-marker.json").string();
        std::ofstream(tpl) << R"({"name": "Gem", "components": [{"type": "ItemGemCtrler"}]})";
    }
    void TearDown() override {
        std::filesystem::remove(tpl);
        GroundFixture::TearDown();
    }
    EffectLoaderM* fx = nullptr;
    std::string tpl;
};
} // namespace

// The count of active frames goes 1, then back to 0 on the inactive frame, then 1 and 2, and the
// gem appears at 2. Without the restart it would already be there after the second active frame.
TEST_F(GemMarkers, TheGemComesOnTheSecondConsecutiveActiveFrameOnly) {
    GameObject* g = GameObject::Create("GemMarker");
    g->transform()->SetPosition({2.1f, 0.2f, 0.0f});
    auto* m = g->AddComponent<MarkerGem>();
    m->Tpl.path = tpl;
    m->Worth = 3;
    Frames(1);
    EXPECT_EQ(m->Gem(), nullptr) << "never on the first frame";
    g->SetActive(false);
    Frames(1); // a skipped frame starts the count again
    g->SetActive(true);
    Frames(1);
    EXPECT_EQ(m->Gem(), nullptr);
    Frames(1);
    ASSERT_NE(m->Gem(), nullptr);
    EXPECT_EQ(m->Gem()->Worth(), 3);
    EXPECT_NEAR(m->Gem()->transform()->LocalPosition().x, 0.1f, 1e-5f) << "placed in game space";
    ItemGemCtrler* first = m->Gem();
    // Further active frames must neither replace the gem nor add another, so the pointer stays the
    // same and CanMake() turns false.
    Frames(3);
    EXPECT_EQ(m->Gem(), first) << "one gem per marker";
    EXPECT_FALSE(m->CanMake());
}
