#include "engine/ui/Image.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::test;

namespace {

// A 200 x 100 image whose rect has its pivot at the lower left: local points are rect points.
struct ImageTest : UiFixture {
    Image* img = nullptr;
    UiMesh mesh;
    void SetUp() override {
        UiFixture::SetUp();
        img = MakeImage("Img", MakeCanvas(), {0, 0}, {200, 100});
    }
    const UiTexture* Populate() {
        mesh.Clear();
        return img->PopulateMesh(mesh, 1.0f);
    }
    void Fill(FillMethod method, int origin, bool clockwise, float amount) {
        img->type = ImageType::Filled;
        img->fillMethod = method;
        img->fillOrigin = origin;
        img->fillClockwise = clockwise;
        img->fillAmount = amount;
        Populate();
    }
    // Every triangle's centre lies in [lo, hi].
    void ExpectTrianglesWithin(glm::vec2 lo, glm::vec2 hi) {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            glm::vec2 c =
                (mesh.vertices[mesh.indices[i]].position + mesh.vertices[mesh.indices[i + 1]].position +
                 mesh.vertices[mesh.indices[i + 2]].position) /
                3.0f;
            EXPECT_TRUE(c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y) << c.x << ", " << c.y;
        }
    }
};

TEST_F(ImageTest, Radial360AtAQuarterCoversOneQuarterNextToItsOrigin) {
    Fill(FillMethod::Radial360, 0, true, 0.25f); // from the bottom, clockwise: toward the left
    EXPECT_NEAR(mesh.Area(), 200 * 100 * 0.25f, 1e-2f);
    ExpectTrianglesWithin({0, 0}, {100, 50});
    Fill(FillMethod::Radial360, 0, false, 0.25f);
    ExpectTrianglesWithin({100, 0}, {200, 50});
    Fill(FillMethod::Radial360, 2, true, 0.25f); // from the top, clockwise: toward the right
    ExpectTrianglesWithin({100, 50}, {200, 100});
}

// Linear fills cover their amount of the rect. A radial fill turns by its amount of its sweep, measured in
// the rect stretched to a square, so it covers exactly half at 0.5 and grows with the amount in between.
TEST_F(ImageTest, FilledAreaGrowsWithTheAmountForEveryMethodAndOrigin) {
    const FillMethod methods[] = {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                                  FillMethod::Radial180, FillMethod::Radial360};
    for (FillMethod m : methods)
        for (int origin = 0; origin < 4; ++origin)
            for (bool cw : {true, false}) {
                float last = -1.0f;
                for (int step = 0; step <= 20; ++step) {
                    float a = static_cast<float>(step) / 20.0f;
                    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(m) << " origin "
                                                    << origin << " cw " << cw << " amount " << a);
                    Fill(m, origin, cw, a);
                    float area = mesh.Area();
                    bool linear = m == FillMethod::Horizontal || m == FillMethod::Vertical;
                    if (linear || step % 10 == 0) {
                        EXPECT_NEAR(area, 20000.0f * a, 0.5f);
                    }
                    EXPECT_GT(area, last - 0.01f);
                    last = area;
                    ExpectTrianglesWithin({0, 0}, {200, 100});
                }
            }
}

TEST_F(ImageTest, RadialFillsTurnAboutTheirCornerOrEdge) {
    // Radial90 about the lower left corner, clockwise from the left edge: the first part is next to it.
    Fill(FillMethod::Radial90, 0, true, 0.1f);
    ExpectTrianglesWithin({0, 0}, {200 * 0.2f, 100});
    // Radial180 about the bottom edge's middle, counter-clockwise from the right: at 0.25 it reaches the
    // middle of the right edge.
    Fill(FillMethod::Radial180, 0, false, 0.25f);
    ExpectTrianglesWithin({100, 0}, {200, 50});
    EXPECT_NEAR(mesh.Area(), 2500.0f, 1e-2f);
}

TEST_F(ImageTest, LinearFillsStartAtTheirOriginAndMapTexelsWithTheRect) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<UiTexture>(64, 32, UiTextureFormat::Rgba8);
    sprite->rect = Rect(16, 8, 40, 20); // a part of the texture
    img->SetSprite(sprite);
    Fill(FillMethod::Horizontal, 1, true, 0.25f); // from the right
    ExpectTrianglesWithin({150, 0}, {200, 100});
    for (const UiVertex& v : mesh.vertices) {
        EXPECT_NEAR(v.uv.x, 16 + v.position.x / 200 * 40, 1e-4f);
        EXPECT_NEAR(v.uv.y, 8 + v.position.y / 100 * 20, 1e-4f);
    }
    Fill(FillMethod::Vertical, 1, true, 0.4f); // from the top
    ExpectTrianglesWithin({0, 60}, {200, 100});
    EXPECT_EQ(Populate(), sprite->texture.get());
}

TEST_F(ImageTest, SlicedBordersKeepTheirSizeAndShrinkTogetherWhenTooWide) {
    img->type = ImageType::Sliced;
    img->border = {10, 20, 30, 40}; // left, bottom, right, top
    Populate();
    ASSERT_EQ(mesh.vertices.size(), 9u * 4u);
    // The lower left quad is the left and bottom borders; the middle one is the rest.
    EXPECT_EQ(mesh.vertices[2].position, glm::vec2(10, 20));
    EXPECT_EQ(mesh.vertices[4 * 4].position, glm::vec2(10, 20));
    EXPECT_EQ(mesh.vertices[4 * 4 + 2].position, glm::vec2(170, 60));
    EXPECT_NEAR(mesh.Area(), 20000.0f, 1e-2f);
    img->fillCenter = false;
    Populate();
    EXPECT_NEAR(mesh.Area(), 20000.0f - 160 * 40, 1e-2f);

    // 40 units of left and right border in a 20-unit rect: both shrink by half.
    Rt(img->gameObject())->SetSizeDelta({20, 100});
    img->fillCenter = true;
    Populate();
    EXPECT_EQ(mesh.vertices[2].position, glm::vec2(5, 20));
    EXPECT_NEAR(mesh.Area(), 2000.0f, 1e-2f);
}

TEST_F(ImageTest, AnImageFileThatCannotBeDecodedDrawsPlainWhiteAndSaysWhy) {
    img->sprite.path = "ui/missing.png";
    EXPECT_EQ(Populate(), nullptr);
    EXPECT_EQ(mesh.indices.size(), 6u);
    EXPECT_NE(img->SpriteError().find("ui/missing.png"), std::string::npos);
    EXPECT_NE(img->SpriteError().find("no image decoder"), std::string::npos);

    Sprite::ClearCache();
    Sprite::SetDecoder(
        [](const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h, std::string& error) {
            if (path != "ui/dot.png") {
                error = "no such file";
                return false;
            }
            w = h = 2;
            rgba.assign(16, 255);
            return true;
        });
    img->sprite.path = "ui/dot.png";
    ASSERT_NE(Populate(), nullptr);
    EXPECT_TRUE(img->SpriteError().empty());
    EXPECT_EQ(img->PreferredWidth(), 2.0f);
    EXPECT_EQ(Sprite::Load("ui/dot.png").get(), img->CurrentSprite()); // cached by path
}

} // namespace
