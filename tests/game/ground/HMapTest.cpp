/*
 * Checks the height queries against a hand-filled 64 x 64 grid, so that every expected value can
 * be worked out on paper. The fixture makes that grid the active reader of the manager, and the
 * static queries reach it from there. Game-space points are first mapped to UV, then to texels,
 * and are blended, clamped or replaced by an out-of-area height depending on the query. The tests
 * build up from single samples to landing, normals, the peak march and the statistics over the
 * square.
 */
#include "GroundFixture.h"
#include "game/ground/HMapM.h"

#include <cmath>

namespace {

constexpr float EPS = 1e-5f;
constexpr float MIN_PEEK = 0.0000063661975f; // atan2(0.00001, 1) * 2 / pi

using HMap = GroundFixture;

// Heights rising by `rise` per texel along one axis, zero at texel 0.
void Ramp(CpuHMapReader& g, float riseX, float riseZ) {
    // A plane is reproduced exactly by bilinear blending and has one slope everywhere, so the
    // tests can predict heights and normals at any inner point.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            g.At(x, y) = riseX * static_cast<float>(x) + riseZ * static_cast<float>(y);
}

} // namespace

TEST_F(HMap, BilinearSamplesSitOnTexelCornersAndBlendBetweenThem) {
    // Four different values whose blends tell the axes apart, so swapping x and z would fail.
    grid->At(10, 20) = 1.0f;
    grid->At(11, 20) = 2.0f;
    grid->At(10, 21) = 3.0f;
    grid->At(11, 21) = 5.0f;
    struct Case {
        float u, v, h;
    } cases[] = {
        {10 / 64.0f, 20 / 64.0f, 1.0f},        // exactly on texel (10, 20): no blend
        {11 / 64.0f, 20 / 64.0f, 2.0f},        // next column
        {10 / 64.0f, 21 / 64.0f, 3.0f},        // next row
        {10.5f / 64.0f, 20 / 64.0f, 1.5f},     // halfway along +x
        {10 / 64.0f, 20.25f / 64.0f, 1.5f},    // a quarter along +z
        {10.5f / 64.0f, 20.5f / 64.0f, 2.75f}, // centre of the cell: mean of the four
    };
    // Texel coordinates are UV times 64 with no half-texel shift. The row at 20.25 gives 0.75 * 1
    // + 0.25 * 3 = 1.5, and the cell's centre gives (1 + 2 + 3 + 5) / 4 = 2.75.
    for (const Case& c : cases) {
        EXPECT_NEAR(HMapM::getHLinearUV({c.u, c.v}), c.h, EPS) << c.u * 64 << ", " << c.v * 64;
    }
    EXPECT_FLOAT_EQ(HMapM::getHNearestUV({10.9f / 64.0f, 20.9f / 64.0f}), 1.0f) << "nearest truncates";
    EXPECT_FLOAT_EQ(HMapM::GetH(10, 20), mgr->ReadH(10, 20));
}

TEST_F(HMap, QueriesBeyondTheGridReadTheEdgeTexel) {
    grid->At(0, 63) = 0.7f;
    grid->At(63, 63) = 0.9f;
    EXPECT_FLOAT_EQ(HMapM::GetH(-1, 70), 0.7f);
    // UV 1.5 would be texel 96, which clamps to 63 on both axes; this query has no area check.
    EXPECT_FLOAT_EQ(HMapM::getHLinearUV({1.5f, 1.5f}), 0.9f);
}

TEST_F(HMap, GroundSquareEndsAtPlusHalfInclusiveOfMinusHalf) {
    grid->Fill(0.2f);
    struct Case {
        float x, z;
        bool inside;
    } pos[] = {
        {-0.5f, 0.0f, true}, {0.0f, -0.5f, true},     {0.4999f, 0.4999f, true}, {0.5f, 0.0f, false},
        {0.0f, 0.5f, false}, {-0.5001f, 0.0f, false}, {0.0f, -0.5001f, false},
    };
    // The ground is 0.2 everywhere, outside the square too, so the out-of-area height can only
    // come from the bounds check.
    for (const auto& c : pos) {
        EXPECT_FLOAT_EQ(HMapM::GetHLinearPos({c.x, 1.0f, c.z}), c.inside ? 0.2f : HMapM::OUT_OF_AREA_H)
            << c.x << ", " << c.z;
    }
    struct UVCase {
        float u, v;
        bool inside;
    } uvs[] = {
        {HMapM::UV_MIN, HMapM::UV_MIN, true}, {0.95f, 0.95f, true},  {HMapM::UV_MAX, 0.5f, false},
        {0.5f, HMapM::UV_MAX, false},         {0.046f, 0.5f, false}, {0.5f, 0.046f, false},
    };
    // The bounds are 0.5 -+ 0.5 * 0.90625, that is 0.046875 and 0.953125, so 0.046 lies just
    // outside the lower one.
    for (const auto& c : uvs) {
        EXPECT_FLOAT_EQ(HMapM::getHLinearUV_AreaCheck({c.u, c.v}), c.inside ? 0.2f : HMapM::OUT_OF_AREA_H)
            << c.u << ", " << c.v;
    }
    // The mapping itself: game -0.5 and +0.5 land on the square's UV bounds.
    EXPECT_FLOAT_EQ(HMapM::posToUV({-0.5f, 9.0f, 0.5f}).x, HMapM::UV_MIN);
    EXPECT_FLOAT_EQ(HMapM::posToUV({-0.5f, 9.0f, 0.5f}).y, HMapM::UV_MAX);
}

TEST_F(HMap, LandingAndLiftingUseTheGroundUnderThePoint) {
    Ramp(*grid, 0.01f, 0.0f);
    // At x = 0.1 the sample sits at texel 37.8, so h is about 0.378. The later checks add their
    // offsets to this value.
    float h = HMapM::getHLinearUV(HMapM::posToUV({0.1f, 0.0f, 0.2f}));
    // This variant takes a sculpt-space point, whose origin is 2 further along x, and returns it
    // in game space: 2.1 becomes 0.1.
    glm::vec3 land = HMapM::GetLandY_ScSpc({2.1f, 0.0f, 0.2f}, 0.05f);
    EXPECT_NEAR(land.x, 0.1f, EPS);
    EXPECT_FLOAT_EQ(land.y, h + 0.05f);
    EXPECT_FLOAT_EQ(land.z, 0.2f);
    EXPECT_FLOAT_EQ(HMapM::GetLandY({0.1f, 7.0f, 0.2f}).y, h);

    EXPECT_FLOAT_EQ(HMapM::MakeHigherThanGnd({0.1f, -1.0f, 0.2f}, 0.02f).y, h + 0.02f);
    EXPECT_FLOAT_EQ(HMapM::MakeHigherThanGnd({0.1f, 3.0f, 0.2f}, 0.02f).y, 3.0f) << "never lowers";
    // x = 0.7 is off the square, so the lift starts from the out-of-area height and not from the
    // ramp.
    EXPECT_FLOAT_EQ(HMapM::MakeHigherThanGnd({0.7f, -1.0f, 0.2f}, 0.02f).y, HMapM::OUT_OF_AREA_H + 0.02f);
}

TEST_F(HMap, NormalsPointUpOnFlatGroundAndTiltAwayFromARise) {
    grid->Fill(0.3f);
    // The middle point is outside the square, and both queries still give the flat ground there
    // instead of the out-of-area height.
    for (glm::vec3 p : {glm::vec3(0.0f), glm::vec3(-0.6f, 0.0f, 0.6f), glm::vec3(0.2f, 0.0f, -0.1f)}) {
        glm::vec3 n = HMapM::GetNormal(p);
        EXPECT_NEAR(n.x, 0.0f, EPS);
        EXPECT_NEAR(n.y, 1.0f, EPS);
        EXPECT_NEAR(n.z, 0.0f, EPS);
        glm::vec4 lite = HMapM::GetNormAndH_Lite(p);
        EXPECT_NEAR(lite.y, 1.0f, EPS);
        EXPECT_NEAR(lite.w, 0.3f, EPS);
    }

    // 0.01 per texel over a texel of 0.015625 in UV: the normal leans back against the slope.
    const glm::vec3 tiltX = glm::normalize(glm::vec3(-0.01f, 0.015625f, 0.0f));
    // The run is one texel in UV, 1 / 64 = 0.015625, not a game-space distance. Normalised, a rise
    // of 0.01 tilts the normal to about 0.842 upward and -0.539 along the slope.
    const glm::vec3 tiltZ = glm::normalize(glm::vec3(0.0f, 0.015625f, -0.01f));
    struct Case {
        float riseX, riseZ;
        glm::vec3 expect;
    } cases[] = {{0.01f, 0.0f, tiltX}, {0.0f, 0.01f, tiltZ}};
    for (const Case& c : cases) {
        Ramp(*grid, c.riseX, c.riseZ);
        // Off the grid the smoothed normal clamps inside it and still sees the ramp.
        for (glm::vec3 p : {glm::vec3(0.13f, 0.0f, -0.07f), glm::vec3(0.9f, 0.0f, -0.9f)}) {
            glm::vec3 n = HMapM::GetNormal(p);
            EXPECT_NEAR(n.x, c.expect.x, EPS) << p.x << ", " << p.z;
            EXPECT_NEAR(n.y, c.expect.y, EPS);
            EXPECT_NEAR(n.z, c.expect.z, EPS);
        }
        glm::vec3 p(0.13f, 0.0f, -0.07f);
        glm::vec4 lite = HMapM::GetNormAndH_Lite(p);
        EXPECT_NEAR(lite.x, c.expect.x, EPS);
        EXPECT_NEAR(lite.y, c.expect.y, EPS);
        EXPECT_NEAR(lite.z, c.expect.z, EPS);
        // The fourth component is the blended height at the point itself, so one call replaces a
        // separate height query.
        EXPECT_NEAR(lite.w, HMapM::getHLinearUV(HMapM::posToUV(p)), EPS);
    }
}

TEST_F(HMap, LiteNormalBelongsToTheCellsLowerCorner) {
    grid->Fill(0.0f);
    grid->At(33, 32) = 0.01f;                                     // only the +x neighbour of the corner rises
    glm::vec4 lite = HMapM::GetNormAndH_Lite({0.0f, 0.0f, 0.0f}); // texel (32, 32) exactly
    // Position 0 maps to UV 0.5 and so to texel 32 without a fraction. The normal already sees the
    // raised neighbour, while the height has no share of it and stays 0.
    glm::vec3 expect = glm::normalize(glm::vec3(-0.01f, 0.015625f, 0.0f));
    EXPECT_NEAR(lite.x, expect.x, EPS);
    EXPECT_NEAR(lite.y, expect.y, EPS);
    EXPECT_NEAR(lite.z, 0.0f, EPS);
    EXPECT_NEAR(lite.w, 0.0f, EPS);
}

TEST_F(HMap, PeekAngleIsNearZeroWithoutARiseAndTakesTheSlopeAtTheFirstPeak) {
    grid->Fill(0.0f);
    EXPECT_NEAR(HMapM::GetPeekAngleRate({0.1f, 0.0f, 0.1f}, {0.1f, 2.0f, 0.1f}), MIN_PEEK, 1e-9f)
        << "same x and z: no march";
    EXPECT_NEAR(HMapM::GetPeekAngleRate({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -0.3f}), MIN_PEEK, 1e-9f)
        << "flat ground never rises above the target";

    // Every row nearer the camera than the target's stands 0.1 high; the first step already reaches it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) grid->At(x, y) = 0.1f;
    // The march length in UV is 0.3 * 0.90625 = 0.271875, or 17.4 texels, which is cut to 17 steps
    // of about 0.01599.
    const float len = 0.3f * HMapM::UV_SCALE;
    const float stepLen = len / static_cast<float>(static_cast<int>(len * 64.0f));
    // One step is slightly longer than a texel, so the first sample lies wholly on the raised
    // rows. The slope is 0.1 / (0.01599 - 0.01) = 16.7, and its angle as a share of a right angle
    // is about 0.962.
    const float expect = std::atan2(0.1f / (stepLen - 0.01f), 1.0f) * 0.63661975f;
    EXPECT_NEAR(HMapM::GetPeekAngleRate({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -0.3f}), expect, 1e-5f);
    // The target is now at 0.2, above the 0.1 shelf, so the march finds nothing higher than its
    // starting point.
    EXPECT_NEAR(HMapM::GetPeekAngleRate({0.0f, 0.2f, 0.0f}, {0.0f, 1.0f, -0.3f}), MIN_PEEK, 1e-9f)
        << "a rise that stays below the target does not count";
}

TEST_F(HMap, PeekMarchThatStartsOffTheSquareWalksOnUntilItEnters) {
    grid->Fill(0.0f);
    for (int y = 20; y < 64; ++y)
        for (int x = 0; x < 64; ++x) grid->At(x, y) = 0.3f; // a high shelf on the camera's side
    // The march starts at v = 0.0106, below the square's lower bound of 0.0469, and enters on its
    // third step. Giving up at the first outside sample would return the near-zero rate.
    float rate = HMapM::GetPeekAngleRate({0.0f, 0.0f, -0.54f}, {0.0f, 1.0f, 0.4f});
    EXPECT_GT(rate, 0.3f);
    EXPECT_LT(rate, 1.0f);
}

TEST_F(HMap, DifferenceAndAverageOnAFreshGridIsZeroAndTheUnreadHeight) {
    glm::vec2 da = HMapM::DifferenceAndAverage();
    EXPECT_FLOAT_EQ(da.x, 0.0f);
    // 0.065 is the height a grid reports before any read, and a uniform grid has no difference
    // between highest and lowest.
    EXPECT_NEAR(da.y, 0.065f, EPS);
}

TEST_F(HMap, DifferenceAndAverageAndMaxHeightSampleOnlyTheirStrideInsideTheSquare) {
    grid->At(59, 59) = 1.0f;  // last sample of both
    grid->At(4, 3) = 9.0f;    // between samples of DifferenceAndAverage
    grid->At(60, 60) = 9.0f;  // beyond DifferenceAndAverage's last sample, MaxHeight(1)'s last
    grid->At(61, 61) = 50.0f; // outside the square
    glm::vec2 da = HMapM::DifferenceAndAverage();
    EXPECT_NEAR(da.x, 1.0f - 0.065f, EPS);
    // Sampling runs from texel 3 to 59 in steps of 2, which makes 29 per axis and 841 in all: one
    // is 1.0 and 840 keep 0.065.
    EXPECT_NEAR(da.y, (0.065f * 840.0f + 1.0f) / 841.0f, EPS);

    struct Case {
        int div;
        float max;
    } cases[] = {{1, 9.0f}, {2, 1.0f}, {3, 9.0f}, {5, 0.065f}}; // step 3 reaches 60, step 5 stops at 58
    // The divisor is the step, starting at texel 3. Step 2 ends at 59 and finds 1.0, step 3 ends
    // at 60 and finds 9.0, and none reaches the 50.0 at 61.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(HMapM::MaxHeight(c.div), c.max) << "div " << c.div;
}

TEST(HMapWithoutManager, QueriesSeeTheUnreadFlatGround) {
    // No fixture builds a manager here, so the reset removes whatever an earlier test left, and
    // the queries must cope with having no reader at all.
    GameFixture::ResetAll();
    EXPECT_FLOAT_EQ(HMapM::GetH(10, 10), 0.065f);
    EXPECT_FLOAT_EQ(HMapM::GetHLinearPos({0.1f, 0.0f, 0.1f}), 0.065f);
}
