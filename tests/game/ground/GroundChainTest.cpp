// The height chain on the GPU: sculpt drawing, blurs, reduction and both readers.

#include "GroundGpuFixture.h"
#include "engine/gfx/Graphics.h"
#include "game/ground/BlurDTex.h"
#include "game/ground/HMapReader_CS_Async.h"
#include "game/ground/HMapReader_ReadPixel.h"

#include <cmath>
#include <vector>

using namespace engine;

namespace {
// One step of the two-channel 8-bit encoding, in height units.
constexpr float STEP = 1.0f / 65025.0f * 2.0f;

// Counts fill notifications. The address of the instance together with On is what identifies a
// listener, so making the callback twice from the same pair gives the manager a duplicate it can
// recognise.
struct FillCount {
    int n = 0;
    void On() { ++n; }
};
} // namespace

using GroundChain = GroundGpuFixture;

TEST_F(GroundChain, AnEmptySculptViewReadsZeroEverywhereAfterAFill) {
    MakeRig();
    // One frame is enough, because a new manager starts with a fill requested and its first
    // refresh reaches the CPU map without any delay.
    Frames(1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_NEAR(H(x, y), 0.0f, STEP) << x << "," << y;
}

TEST_F(GroundChain, ABasePlateReadsItsHeightInsideTheSquareWithEitherReader) {
    for (bool pixelOnly : {false, true}) {
        SCOPED_TRACE(pixelOnly ? "pixel reader" : "compute reader");
        // The test framework has already run SetUp once. The explicit SetUp and TearDown give each
        // reader its own world, which is needed because the manager picks its reader only once,
        // while the rig is being built.
        SetUp();
        MakeRig(pixelOnly);
        Sculpt("Set", MeshKind::Grid, {0, 0.015f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
        Frames(1);
        HMapReader* active = HMapReaderM::ST()->ActiveReader();
        ASSERT_NE(active, nullptr);
        // The cast succeeds only for the compute reader, so comparing it with !pixelOnly proves
        // that each pass really exercises the reader named in its trace.
        EXPECT_EQ(dynamic_cast<HMapReader_CS_Async*>(active) != nullptr, !pixelOnly)
            << "the compute reader is chosen where the device has compute and asynchronous read-back";
        for (int y = HMapM::ARY_MIN; y < HMapM::ARY_MAX; ++y)
            for (int x = HMapM::ARY_MIN; x < HMapM::ARY_MAX; ++x)
                ASSERT_NEAR(H(x, y), 0.015f, STEP) << x << "," << y;
        EXPECT_NEAR(HMapM::GetHLinearPos({0.1f, 0, -0.3f}), 0.015f, STEP);
        TearDown();
    }
}

TEST_F(GroundChain, ABumpPeaksAtTheTexelOfItsSculptSpacePoint) {
    MakeRig();
    Sculpt("Set", MeshKind::Grid, {0, 0.0f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    // Game-space (0.1, -0.2): UV (0.590625, 0.31875), so texel (38, 20).
    Sculpt("Add", MeshKind::Sphere, {0.1f, 0.0f, -0.2f}, {0.2f, 0.12f, 0.2f});
    Frames(1);
    int bx = 0, by = 0;
    // The search starts below the heights in this scene, so the first texel already replaces it.
    // The strict comparison keeps the first of several equal peaks in row order.
    float best = -1.0f;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (H(x, y) > best) best = H(x, y), bx = x, by = y;
    // One texel of slack is needed: x = 0.1 maps to 0.590625 * 64 = 37.8 and z = -0.2 to 0.31875 *
    // 64 = 20.4, so the peak lies between texel corners.
    EXPECT_NEAR(bx, 38, 1);
    EXPECT_NEAR(by, 20, 1);
    // The sphere is 0.12 high and centred on the plate, so its top stands at 0.06. Averaging with
    // lower neighbours has to bring the peak below that.
    EXPECT_GT(best, 0.03f) << "a 6 cm dome, softened by the blurs";
    EXPECT_LT(best, 0.06f);
    EXPECT_NEAR(H(10, 50), 0.0f, STEP) << "far from the bump the ground stays flat";
}

TEST_F(GroundChain, ThePixelReaderShowsAChangeOnTheFourthRefreshAndAFillShowsItAtOnce) {
    MakeRig(true);
    FillCount fills;
    // The same receiver and method are added twice on purpose; the count of 1 after the first
    // frame shows that the second add makes no second call.
    HMapReaderM::ST()->AddEventFilledBuffers(HCallback<>::Make(&fills, &FillCount::On));
    HMapReaderM::ST()->AddEventFilledBuffers(HCallback<>::Make(&fills, &FillCount::On));
    GameObject* plate = Sculpt("Set", MeshKind::Grid, {0, 0.015f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    Frames(1);
    EXPECT_EQ(fills.n, 1) << "the first refresh fills, listeners added twice are called once";
    EXPECT_NEAR(H(32, 32), 0.015f, STEP);

    plate->transform()->SetLocalPosition({0, 0.03f, 0});
    // The delay is counted from the first frame drawn after the move: three refreshes still give
    // the old 0.015 and the fourth gives 0.03.
    for (int refresh = 1; refresh <= 3; ++refresh) {
        Frames(1);
        EXPECT_NEAR(H(32, 32), 0.015f, STEP) << "refresh " << refresh;
    }
    Frames(1);
    EXPECT_NEAR(H(32, 32), 0.03f, STEP) << "fourth refresh";

    plate->transform()->SetLocalPosition({0, 0.045f, 0});
    // The request has to come before the frame, since the refresh inside that frame consumes it.
    // The new height then appears after one refresh instead of four.
    HMapReaderM::ST()->SetNeedFillBuffers();
    Frames(1);
    EXPECT_NEAR(H(32, 32), 0.045f, STEP);
    EXPECT_EQ(fills.n, 2);
}

TEST_F(GroundChain, TheComputeReaderGivesTheSameMapAsThePixelReader) {
    MakeRig();
    ASSERT_NE(dynamic_cast<HMapReader_CS_Async*>(HMapReaderM::ST()->ActiveReader()), nullptr);
    Sculpt("Set", MeshKind::Grid, {0, 0.01f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    Sculpt("Add", MeshKind::Sphere, {-0.15f, 0.0f, 0.1f}, {0.3f, 0.1f, 0.3f});
    Sculpt("Min", MeshKind::Cylinder, {0.2f, -0.1f, -0.2f}, {0.15f, 0.02f, 0.15f});
    // The scene stands still during these frames, so both readers describe the same ground and the
    // age of an asynchronous result makes no difference.
    Frames(3);
    auto* pixel = rig->GetComponent<HMapReader_ReadPixel>();
    // The manager drives only its active reader, here the compute one. The test therefore runs the
    // other by hand in the manager's order of setup, read and fill; the fill also avoids the delay
    // of several refreshes.
    ASSERT_TRUE(pixel->Setup());
    pixel->ReadHMap();
    pixel->FillBuffers();
    int compared = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x, ++compared)
            ASSERT_NEAR(pixel->GetHeight(x, y), H(x, y), 1e-6f) << x << "," << y;
    // Guards the loop itself: 64 * 64 = 4096 cells must have been compared.
    EXPECT_EQ(compared, 4096);
    EXPECT_LT(HMapM::GetHLinearPos({0.2f, 0, -0.2f}), -0.02f) << "the hole dips below the flat level";
}

TEST_F(GroundChain, StoppedOutputFreezesTheCpuMapWhileTheGroundTextureStillChanges) {
    MakeRig();
    GameObject* plate = Sculpt("Set", MeshKind::Grid, {0, 0.015f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    Frames(2);
    GenDTex* gen = GenDTex::ST();
    gen->StopOutputHMap();
    plate->transform()->SetLocalPosition({0, 0.04f, 0});
    // Four frames are also what the resumed map below gets to show this move, so an unchanged
    // height here means that output has stopped, not that it is late.
    Frames(4);
    EXPECT_NEAR(H(32, 32), 0.015f, STEP) << "frozen";
    std::vector<uint8_t> px;
    gen->DTex1X()->ReadPixels(px);
    // Index of the middle texel of a texture 128 texels wide: row 64, column 64 is texel 8256,
    // times the channels per texel. The width is written out here, so a different texture size
    // needs a different index.
    const size_t centre = static_cast<size_t>((64 * 128 + 64) * gen->DTex1X()->Channels());
    // The first byte holds the coarse part and the second refines it by 1/255 of a step. Bytes 22
    // and 242 give 0.0863 + 0.0037 = 0.09, which is height 0.04 after the raise of 0.05 is taken
    // off.
    float e = px[centre] / 255.0f + px[centre + 1] / 255.0f / 255.0f;
    EXPECT_NEAR(e - 0.05f, 0.04f, 0.001f) << "the ground texture follows the sculpt drawing";
    gen->ResumeOutputHMap();
    Frames(4);
    EXPECT_NEAR(H(32, 32), 0.04f, STEP);
}

namespace {
// Variance across x (texels squared) that one nine-tap offset blur of offset o adds: the centre twice, two
// axis taps at +-o, four diagonal taps at +-o/sqrt(2), each read bilinearly, which adds f(1 - f) for a
// fractional position f.
double BlurVarianceX(double o) {
    // Second moment of one tap: a bilinear read splits its weight into 1 - f and f on two
    // neighbouring texels, which keeps the mean at x and adds f(1 - f). For x = 1.22 that is
    // 1.4884 + 0.1716 = 1.66.
    auto tap = [](double x) {
        const double f = x - std::floor(x);
        return x * x + f * (1.0 - f);
    };
    // The weights sum to 10: the centre twice, four axis taps and four diagonal ones. The centre
    // and the two axis taps across the other direction have no x offset, so they appear only in
    // the divisor. An offset of 0.5 gives about 0.241.
    return (2.0 * tap(o) + 4.0 * tap(o * 0.70710678)) / 10.0;
}

// The spread of the ground height across x in the middle row of "DTexForData": the height-weighted
// variance, in texels squared, over a window around the ridge.
double RowVariance(GenDTex& gen) {
    std::vector<float> px;
    const auto& t = gen.DTex1X();
    t->ReadPixels(px);
    // The middle row is taken as half the width, which holds for a square texture.
    const int w = t->Desc().width, ch = t->Channels(), row = w / 2;
    double m0 = 0, m1 = 0, m2 = 0;
    for (int x = w / 2 - 24; x < w / 2 + 24; ++x) {
        const float* c = &px[(static_cast<size_t>(row) * w + x) * ch];
        // The raise must come off before the height serves as a weight. Left in, the flat ground
        // would count too, and a constant weight over these 48 texels alone has a variance of
        // about 192, far above the blurs' effect.
        const double h = c[0] + c[1] / 255.0 - 0.05; // the stored height, raised by 0.05
        m0 += h, m1 += h * x, m2 += h * x * x;
    }
    // Mean and variance from the moments. The division needs a ridge in the window, as flat ground
    // at height 0 leaves m0 near zero.
    const double mean = m1 / m0;
    return m2 / m0 - mean * mean;
}
} // namespace

TEST_F(GroundChain, TheThreeSpreadBlursWidenARidgeByTheVarianceOfTheirOffsets) {
    MakeRig();
    GenDTex* gen = GenDTex::ST();
    ASSERT_NE(gen, nullptr);
    EXPECT_FLOAT_EQ(gen->BlurSpread, 0.36f) << "the ground's softness without a level";
    Sculpt("Set", MeshKind::Grid, {0, 0.0f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    // A ridge along z, two texels wide, 4 cm high: across x it shows the blurs' spread.
    Sculpt("Add", MeshKind::Box, {0.0f, 0.0f, 0.0f}, {0.0172f, 0.08f, 0.8f});
    const float spread = gen->BlurSpread;
    // The baseline keeps every other blur and the ridge's own width. Variances add up under
    // successive blurs, so subtracting it leaves only what the spread contributes.
    gen->BlurSpread = 0.0f;
    Frames(1);
    const double base = RowVariance(*gen);
    gen->BlurSpread = spread;
    Frames(1);
    const double widened = RowVariance(*gen) - base;
    // Offsets k * spread + 0.5 for k = 1, 2, 3, against the same blurs at spread 0.
    auto model = [](double s) {
        double v = 0;
        // At spread 0.36 the offsets are 0.86, 1.22 and 1.58, adding about 0.415, 0.677 and 1.089.
        // Less three times 0.241, the expected widening is about 1.46 texels squared.
        for (int k = 1; k <= 3; ++k) v += BlurVarianceX(k * s + 0.5) - BlurVarianceX(0.5);
        return v;
    };
    // The 20 % band reaches from about 1.17 to 1.75, which leaves out the 0.54 that half the
    // spread would give.
    EXPECT_NEAR(widened, model(spread), 0.2 * model(spread))
        << "half the spread would give " << model(spread / 2) << ", double " << model(spread * 2);
}

// Every output of one frame: "DTexForRender", "DTexForData", the 64 x 64 texture and the CPU map.
struct ChainOutputs {
    std::vector<uint8_t> forRender, forData, hmap;
    std::vector<float> cpu;
    bool operator==(const ChainOutputs&) const = default;
};

ChainOutputs ReadOutputs() {
    ChainOutputs o;
    GenDTex* gen = GenDTex::ST();
    gen->DTex2X()->ReadPixels(o.forRender);
    gen->DTex1X()->ReadPixels(o.forData);
    gen->HMap()->ReadPixels(o.hmap);
    // Cells are stored row by row, so cell i in a failure message is x = i % 64, y = i / 64; cell
    // 70 is (6, 1).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) o.cpu.push_back(HMapM::GetH(x, y));
    return o;
}

// A sculpt scene that is still, then moves, changes a uniform, loses an object and stops and resumes the
// map output, with quiet frames between: the frames where kept outputs are reused, and those after them.
TEST_F(GroundChain, KeptOutputsMatchTheWholeChainEveryFrameWithEitherReader) {
    const int FRAMES = 40;
    for (bool pixelOnly : {false, true}) {
        SCOPED_TRACE(pixelOnly ? "pixel reader" : "compute reader");
        // runs[0] holds the frames drawn with skipping off, the reference, and runs[1] the same
        // scene with skipping on.
        std::vector<ChainOutputs> runs[2];
        int skipped = 0;
        for (int skip = 0; skip < 2; ++skip) {
            SetUp();
            MakeRig(pixelOnly);
            GenDTex::ST()->SetSkipUnchanged(skip == 1);
            Camera* cam = GenDTex::ST()->gameObject()->GetComponent<Camera>();
            Sculpt("Set", MeshKind::Grid, {0, 0.01f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
            GameObject* bump = Sculpt("Add", MeshKind::Sphere, {-0.15f, 0.0f, 0.1f}, {0.3f, 0.1f, 0.3f});
            GameObject* turn =
                Sculpt("RotateY", MeshKind::Box, {0.2f, 0.02f, -0.1f}, glm::vec3(1.0f), {0.5f, 0.04f, 0.1f});
            auto* turnRenderer = turn->GetComponent<MeshRenderer>();
            for (int f = 0; f < FRAMES; ++f) {
                // Changes are applied before the frame is drawn, so the outputs of frame f already
                // contain the change made at f. Moves in two successive frames also test a change
                // directly after a change.
                if (f == 8) bump->transform()->SetLocalPosition({0.1f, 0.0f, 0.1f});
                if (f == 9) bump->transform()->SetLocalPosition({0.12f, 0.0f, 0.1f});
                // Only a material property changes here while the transform stays put, so a skip
                // decision based on positions alone would keep an outdated ground.
                if (f == 16) {
                    MaterialPropertyBlock b;
                    b.SetFloat("_DefRotY", 0.7f);
                    turnRenderer->SetPropertyBlock(b);
                }
                if (f == 22) bump->SetActive(false);
                // The bump returns at frame 29 while output is stopped, and output resumes at 31
                // when the ground is quiet again. The map must still catch up although nothing
                // moves in that frame.
                if (f == 28) GenDTex::ST()->StopOutputHMap();
                if (f == 29) bump->SetActive(true);
                if (f == 31) GenDTex::ST()->ResumeOutputHMap();
                Frames(1);
                if (cam->LastRenderSkipped()) ++skipped;
                runs[skip].push_back(ReadOutputs());
            }
            TearDown();
        }
        EXPECT_GE(skipped, FRAMES / 2) << "most frames of the scene are quiet and keep their outputs";
        for (int f = 0; f < FRAMES; ++f) {
            const ChainOutputs &whole = runs[0][size_t(f)], &kept = runs[1][size_t(f)];
            EXPECT_EQ(whole.forRender, kept.forRender) << "DTexForRender, frame " << f;
            EXPECT_EQ(whole.forData, kept.forData) << "DTexForData, frame " << f;
            EXPECT_EQ(whole.hmap, kept.hmap) << "64 x 64 texture, frame " << f;
            // A fatal check, because the loop below indexes both vectors by the size of the first.
            ASSERT_EQ(whole.cpu.size(), kept.cpu.size());
            for (size_t i = 0; i < whole.cpu.size(); ++i)
                ASSERT_NEAR(whole.cpu[i], kept.cpu[i], 1e-6f) << "CPU map, frame " << f << " cell " << i;
        }
        // Two identical runs prove little if the scene never changes, so the reference run must
        // differ across these frames.
        for (int change : {8, 16, 22, 29})
            EXPECT_NE(runs[0][size_t(change - 1)].forData, runs[0][size_t(change)].forData)
                << "frame " << change << " changes the ground";
        // The moves at frames 8 and 9 show at frames 11 and 12 with the four-refresh delay, so
        // frame 14 is late enough for either reader.
        EXPECT_NE(runs[0][7].cpu, runs[0][14].cpu) << "the scene's changes reach the CPU map";
    }
}

TEST_F(GroundChain, AFillAskedForOnAQuietGroundStillReachesItsListeners) {
    MakeRig(true);
    FillCount fills;
    HMapReaderM::ST()->AddEventFilledBuffers(HCallback<>::Make(&fills, &FillCount::On));
    Sculpt("Set", MeshKind::Grid, {0, 0.015f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    Frames(10);
    // Establishes the premise: the last frame was skipped, so the fill requested next cannot
    // depend on a redraw of the ground.
    ASSERT_TRUE(GenDTex::ST()->gameObject()->GetComponent<Camera>()->LastRenderSkipped());
    ASSERT_EQ(fills.n, 1);
    HMapReaderM::ST()->SetNeedFillBuffers();
    Frames(1);
    EXPECT_EQ(fills.n, 2);
    EXPECT_NEAR(H(32, 32), 0.015f, STEP);
}

TEST_F(GroundChain, TheWholeTexelBlurGivesExactlyTheGeneralBlurAtThatOffset) {
    MakeRig();
    Sculpt("Set", MeshKind::Grid, {0, 0.01f, 0}, glm::vec3(1.0f), {1.3f, 1.0f, 1.3f});
    Sculpt("Add", MeshKind::Sphere, {-0.15f, 0.0f, 0.1f}, {0.3f, 0.1f, 0.3f});
    Sculpt("Min", MeshKind::Cylinder, {0.2f, -0.1f, -0.2f}, {0.15f, 0.02f, 0.15f});
    Frames(2);
    Material blur(Shader::Load("shaders/ground/Blur.shader"));
    ASSERT_TRUE(blur.GetShader()->Ok()) << blur.GetShader()->Error();
    GenDTex* gen = GenDTex::ST();
    for (const auto& src : {gen->DTex1X(), gen->DTex2X()}) {
        for (float o : {1.0f, 2.0f}) {
            SCOPED_TRACE(std::to_string(src->Width()) + " texels, offset " + std::to_string(o));
            RenderTargetDesc d = src->Desc();
            d.name = "BlurCheck";
            auto whole = RenderTarget::Create(d), general = RenderTarget::Create(d);
            blur.SetFloat("_Offset", o);
            Graphics::Blit(src, whole.get(), &blur, 0);
            // Base and fraction with no fraction: every tap read bilinearly.
            blur.SetFloat("_OffsetBase", o);
            // Pass 2 reads _Offset as the fraction on top of _OffsetBase, while pass 0 took it as
            // the whole offset. It must be cleared between the two blits, or the second would
            // sample at twice the distance.
            blur.SetFloat("_Offset", 0.0f);
            Graphics::Blit(src, general.get(), &blur, 2);
            std::vector<uint8_t> a, b, in;
            whole->ReadPixels(a);
            general->ReadPixels(b);
            src->ReadPixels(in);
            EXPECT_TRUE(a == b) << "the same bytes";
            // Equal results would also come from two passes that merely copy, so the output must
            // differ from the source.
            EXPECT_NE(a, in) << "the blur changed the ground";
        }
    }
}

TEST(BlurDTex, PassChoiceFollowsTheOffset) {
    struct Case {
        float offset;
        int pass;
        float base; // < 0: unchanged
        float fraction;
    } cases[] = {
        {1.0f, 0, -1, 1.0f},  {0.86f, 1, -1, 0.86f}, {1.22f, 2, 1, 0.22f},
        {1.58f, 2, 1, 0.58f}, {2.0f, 0, -1, 2.0f},   {1.5f, 2, 1, 0.5f},
    };
    // Whole offsets take pass 0 and offsets below one take pass 1, both unsplit with base -1.
    // Other offsets take pass 2, split into base and fraction: 1.22 becomes 1 and 0.22, where the
    // subtraction's rounding calls for a tolerance.
    for (const Case& c : cases) {
        BlurDTex::BlurPass p = BlurDTex::ChooseBlurPass(c.offset);
        EXPECT_EQ(p.pass, c.pass) << c.offset;
        EXPECT_FLOAT_EQ(p.base, c.base) << c.offset;
        EXPECT_NEAR(p.offset, c.fraction, 1e-6f) << c.offset;
    }
    // The default spread gives these three offsets after the fixed one-texel blur.
    const float spread = 0.36f;
    // The offsets are 0.86, 1.22 and 1.58, so only the first stays below one texel.
    EXPECT_EQ(BlurDTex::ChooseBlurPass(spread + 0.5f).pass, 1);
    EXPECT_EQ(BlurDTex::ChooseBlurPass(spread * 2 + 0.5f).pass, 2);
    EXPECT_EQ(BlurDTex::ChooseBlurPass(spread * 3 + 0.5f).pass, 2);
}
