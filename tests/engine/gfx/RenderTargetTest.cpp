/*
 * Checks render targets and textures on a real graphics context: blending, the pool of
 * temporaries, reading pixels back, blits and PNG loading. A typical test clears or blits into a
 * small target, reads the pixels back and compares them with values worked out by hand. The tests
 * share the fixture's error list, and several depend on which target is bound, because reads and
 * blits without a target use the current one.
 */
#include "GfxTestSupport.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cstring>
#include <filesystem>
#include <stb_image_write.h>

using namespace engine;
using namespace engine::test;

using TargetGpu = GfxTest;

TEST_F(TargetGpu, FloatTargetsBlendByTheOperationOfThePass) {
    // Blending into float formats is an optional ability of the graphics device, so it is
    // established before any result is judged.
    ASSERT_TRUE(Graphics::SupportsRenderFormat(RenderFormat::RFloat));
    ASSERT_TRUE(Graphics::SupportsBlending(RenderFormat::RFloat));
    Material m(Shader::Load("shaders/Blend.shader"));
    ASSERT_TRUE(m.GetShader()->Ok()) << m.GetShader()->Error();
    // A camera's matrices left in the globals must not move a full-screen copy.
    Shader::SetGlobalMatrix("_MatrixVP", glm::mat4(0.0f));
    RenderTargetDesc desc;
    desc.width = desc.height = 4;
    desc.format = RenderFormat::RFloat;
    struct Case {
        const char* pass;
        float before, drawn, after;
    };
    // The sum of 3.5 shows that values above 1 are not clamped, and the minimum of -1 that
    // negative ones survive. All the numbers are exact in binary.
    for (const Case& c : {Case{"Add", 0.25f, 0.5f, 0.75f}, Case{"Add", 2.0f, 1.5f, 3.5f},
                          Case{"Max", 0.25f, 0.5f, 0.5f}, Case{"Max", 0.25f, 0.125f, 0.25f},
                          Case{"Min", 0.25f, 0.125f, 0.125f}, Case{"Min", -1.0f, 0.5f, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.pass << " " << c.drawn << " over " << c.before);
        auto rt = RenderTarget::GetTemporary(desc);
        // The clear writes the old value that the pass then blends with.
        Clear(*rt, Color(c.before, 0, 0, 0));
        m.SetFloat("_Value", c.drawn);
        Graphics::Blit(nullptr, rt.get(), &m, m.FindPass(c.pass));
        std::vector<float> px;
        rt->ReadPixels(px);
        ASSERT_EQ(px.size(), 16u);
        // With one float per pixel in rows of 4, index 5 is pixel (1, 1), an inner one.
        EXPECT_FLOAT_EQ(px[5], c.after);
        // Releasing inside the loop is what lets the next case take the same target again.
        RenderTarget::ReleaseTemporary(rt);
    }
    EXPECT_EQ(RenderTarget::TemporaryCount(), 1); // one target served every case
}

TEST_F(TargetGpu, TemporariesAreReusedOnlyOnceReleasedAndOnlyForTheSameStorage) {
    RenderTargetDesc d;
    d.width = d.height = 8;
    d.format = RenderFormat::RHalf;
    d.name = "A";
    auto a = RenderTarget::GetTemporary(d);
    auto b = RenderTarget::GetTemporary(d);
    EXPECT_NE(a, b); // a is still in use
    RenderTarget::ReleaseTemporary(a);
    d.name = "Renamed";
    auto c = RenderTarget::GetTemporary(d);
    // The name plays no part in the match: a released target is handed out again under the name
    // now asked for.
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->Name(), "Renamed");
    RenderTarget::ReleaseTemporary(c);

    RenderTargetDesc other = d;
    // Size and format are unchanged, but a depth buffer makes it different storage, so the
    // released target does not qualify.
    other.depthBits = 16;
    auto withDepth = RenderTarget::GetTemporary(other);
    EXPECT_NE(withDepth, a);
    // The count covers released targets as well as those in use: a, b and the one with depth.
    EXPECT_EQ(RenderTarget::TemporaryCount(), 3);

    withDepth->DiscardContents(); // typical before handing a target back
    RenderTarget::ReleaseTemporary(withDepth);
    RenderTarget::ClearTemporaryPool(); // frees a and withDepth; b is in use
    EXPECT_EQ(RenderTarget::TemporaryCount(), 1);
    // The variable a still holds its target, so a new one cannot have the same address. A
    // different pointer therefore shows that the pool has let go of a.
    EXPECT_NE(RenderTarget::GetTemporary(d), a);
}

TEST_F(TargetGpu, ReadBackGivesTheChannelsOfEachFormat) {
    struct Case {
        RenderFormat format;
        int channels;
    };
    // Channel values that 8-bit formats hold exactly.
    const float c[4] = {128 / 255.0f, 64 / 255.0f, 1.0f, 191 / 255.0f};
    const uint8_t bytes[4] = {128, 64, 255, 191};
    for (const Case& k : {Case{RenderFormat::RFloat, 1}, Case{RenderFormat::RHalf, 1},
                          Case{RenderFormat::RG8, 2}, Case{RenderFormat::RGBA8, 4}}) {
        SCOPED_TRACE(static_cast<int>(k.format));
        // With a width of 3, one-byte pixels make rows of 3 bytes, not a multiple of OpenGL's
        // default row alignment of 4. Row padding would show up in the values below.
        auto rt = Target(3, 2, k.format, 24);
        ASSERT_TRUE(rt->IsCreated());
        EXPECT_EQ(rt->Channels(), k.channels);
        Clear(*rt, Color(c[0], c[1], c[2], c[3]));
        std::vector<float> f;
        std::vector<uint8_t> b;
        rt->ReadPixels(f);
        rt->ReadPixels(b);
        // 3 * 2 pixels with the format's own number of channels, tightly packed. Channels that the
        // format lacks are left out, not filled in.
        ASSERT_EQ(f.size(), 6u * static_cast<size_t>(k.channels));
        ASSERT_EQ(b.size(), f.size());
        for (size_t i = 0; i < f.size(); ++i) {
            // Channels are interleaved, so the remainder gives the channel: with two of them,
            // index 3 is the second channel of pixel 1.
            size_t ch = i % static_cast<size_t>(k.channels);
            EXPECT_NEAR(f[i], c[ch], 1e-3f) << i;
            EXPECT_EQ(b[i], bytes[ch]) << i;
        }
    }
}

TEST_F(TargetGpu, BlitCopiesAndRunsMaterialPassesWithTheSourceTexelSize) {
    auto src = std::make_shared<Texture2D>(4, 8, TextureFormat::RGBA8, FilterMode::Point);
    // Red and green change with the index, so a flipped or shifted copy can't match. The largest
    // values, 31 * 8 = 248 and 255, still fit a byte.
    std::vector<Color32> px(32);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i), 7, 255};
    src->SetPixels32(px);
    src->Apply();

    auto copy = Target(4, 8);
    Graphics::Blit(src, copy.get());
    std::vector<uint8_t> out;
    copy->ReadPixels(out);
    ASSERT_EQ(out.size(), 128u);
    // Compares all 32 pixels of 4 bytes at once, so the copy has to be exact in value and in row
    // order.
    EXPECT_EQ(std::memcmp(out.data(), px.data(), out.size()), 0);

    Material invert(Shader::Load("shaders/Invert.shader"));
    auto inverted = Target(4, 8);
    Graphics::Blit(copy, inverted.get(), &invert, invert.FindPass("Invert"));
    // Pixel (1, 2) is index 2 * 4 + 1 = 9, so its source is red 72, green 246, blue 7 and full
    // alpha, which inverts to 0.
    EXPECT_TRUE(Near(Pixel(*inverted, 1, 2), Color(1 - 72 / 255.0f, 1 - 246 / 255.0f, 1 - 7 / 255.0f, 0)));

    auto texel = Target(2, 2, RenderFormat::RFloat);
    Graphics::Blit(src, texel.get(), &invert, invert.FindPass("TexelSize"));
    // One texel of a source 4 wide is 1 / 4 = 0.25. The target's width of 2 would have given 0.5.
    EXPECT_FLOAT_EQ(Pixel(*texel, 0, 0).r, 0.25f);
    // The block Blit used lets the source go.
    EXPECT_EQ(src.use_count(), 1);

    // No target: into whatever is bound.
    auto bound = Target(4, 8);
    bound->Bind();
    Graphics::Blit(src, nullptr);
    // The earlier copy has been compared byte for byte with the source, so it can serve as the
    // reference here.
    EXPECT_TRUE(Near(Pixel(*bound, 1, 2), Pixel(*copy, 1, 2)));
}

TEST_F(TargetGpu, TextureReadsPixelsOfTheBoundTargetClippedToBothImages) {
    auto rt = Target(8, 8);
    Clear(*rt, Color::Blue());
    rt->Bind();
    // The scissor confines the red clear to the 2 x 2 corner from (6, 6). It is switched off
    // afterwards, since it would also crop later clears.
    glEnable(GL_SCISSOR_TEST);
    glScissor(6, 6, 2, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Texture2D tex(4, 4);
    tex.ReadPixels(Rect(4, 4, 4, 4), 0, 0);
    EXPECT_EQ(tex.GetPixels32()[0], (Color32{0, 0, 255, 255}));
    // The copy starts at (4, 4) in the target, so texture pixel (2, 2) comes from (6, 6), the
    // first red one.
    EXPECT_EQ(tex.GetPixel(2, 2), Color::Red());
    EXPECT_EQ(tex.GetPixel(3, 3), Color::Red());

    // Sticking out of the source (x 6..10) and of the texture (from x 2): only the overlap is copied.
    Texture2D part(4, 4);
    part.ReadPixels(Rect(6, 0, 4, 8), 2, 1);
    EXPECT_EQ(part.GetPixel(2, 1), Color::Blue());
    // Two columns fit on both sides, and three rows from y = 1 up to the texture's top. Pixel (3,
    // 3) comes from (7, 2), below the red corner.
    EXPECT_EQ(part.GetPixel(3, 3), Color::Blue());
    EXPECT_EQ(part.GetPixel(1, 1), Color(0, 0, 0, 0)); // left of the copy
    EXPECT_EQ(part.GetPixel(2, 0), Color(0, 0, 0, 0)); // below it

    // Float images keep float values.
    auto f = Target(2, 2, RenderFormat::RFloat);
    Clear(*f, Color(3.5f, 0, 0, 0));
    Texture2D ft(2, 2, TextureFormat::RFloat);
    // No Bind call comes before this, so the read counts on f still being bound after it was
    // created and cleared.
    ft.ReadPixels(Rect(0, 0, 2, 2), 0, 0);
    EXPECT_EQ(ft.GetPixel(1, 1).r, 3.5f);
}

TEST_F(TargetGpu, PngLoadsBottomRowFirstOnceAndBadFilesAreReported) {
    // 1 x 2 image: red on top, blue at the bottom (PNG rows run top down).
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "gfx_png_test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "two.png").string();
    ASSERT_TRUE(stbi_write_png(path.c_str(), 1, 2, 4, rgba, 4));
    // Text under a .png name makes a file that exists but cannot be decoded, a different failure
    // from the missing file further down.
    std::string junk = (dir / "junk.png").string();
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);

    std::shared_ptr<Texture2D> t = Texture2D::Load(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 1);
    EXPECT_EQ(t->Height(), 2);
    EXPECT_EQ(t->GetPixel(0, 0), Color::Blue());
    EXPECT_EQ(t->GetPixel(0, 1), Color::Red());
    // Loading the same path again returns the same texture object, not a second copy.
    EXPECT_EQ(Texture2D::Load(path), t);

    // On the GPU the same way round: uv (0, 0) samples the bottom row.
    auto rt = Target(1, 2);
    Graphics::Blit(t, rt.get());
    EXPECT_TRUE(Near(Pixel(*rt, 0, 0), Color::Blue()));

    EXPECT_EQ(Texture2D::Load(junk), nullptr);
    EXPECT_EQ(Texture2D::Load("textures/none.png"), nullptr);
    // The errors come in the order of the two loads. Checking the count first keeps the indexing
    // below within the list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("junk.png' is not a PNG image"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("none.png"), std::string::npos) << errors[1];
    std::filesystem::remove_all(dir);
}
