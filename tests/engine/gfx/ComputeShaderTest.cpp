// Compute kernels from content files: loading, binding by name, dispatch, and how failures are reported.

#include "engine/gfx/ComputeShader.h"

#include "GlContext.h"
#include "engine/core/Content.h"
#include "engine/gfx/ComputeBuffer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Points Content at the test fixtures for the length of one test and puts the previous root back
// afterwards. The shader cache is emptied on both sides, so no test sees bindings or uniforms that
// another one left on a shared shader.
class ComputeShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
        _oldRoot = Content::Root();
        Content::SetRoot(DRIPDALE_TEST_DIR "/fixtures");
        ComputeShader::ClearCache();
    }
    void TearDown() override {
        ComputeShader::ClearCache();
        Content::SetRoot(_oldRoot);
    }

    // An R32F texture whose texel (x, y) holds x + 0.5 * y.
    static GLuint MakeFloatTexture(int w, int h) {
        std::vector<float> texels;
        // Rows go outermost because GL takes the texels row by row. In an 8-wide texture, texel
        // (3, 2) is element 2 * 8 + 3 = 19 and holds 3 + 0.5 * 2 = 4.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texels.push_back(static_cast<float>(x) + 0.5f * static_cast<float>(y));
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Immutable storage of one level is complete even under the default mipmapped minification
        // filter; a lone level from glTexImage2D would not be.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_R32F, w, h);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RED, GL_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // The caller owns the texture and has to delete it.
        return tex;
    }

private:
    std::string _oldRoot;
};

TEST_F(ComputeShaderTest, FillKernelWritesAFunctionOfEachTexel) {
    auto cs = ComputeShader::Load("compute/basic.compute");
    ASSERT_TRUE(cs->Ok()) << cs->Error();
    const int k = cs->FindKernel("Fill");
    ASSERT_GE(k, 0);
    unsigned sx = 0, sy = 0, sz = 0;
    cs->GetKernelThreadGroupSizes(k, sx, sy, sz);
    EXPECT_EQ(sx, 4u); // from the source's own layout line
    EXPECT_EQ(sy, 4u);
    EXPECT_EQ(sz, 1u);

    const int w = 8, h = 4;
    ComputeBuffer result(w * h, sizeof(float));
    cs->SetInt("Width", w);
    cs->SetFloat("Scale", 2.0f);
    cs->SetBuffer(k, "Result", result);
    // Dispatch counts groups, not texels: 8 / 4 = 2 by 4 / 4 = 1 groups of 16 invocations make 32,
    // one for each float of the buffer.
    ASSERT_TRUE(cs->Dispatch(k, w / 4, h / 4, 1));

    const std::vector<float> v = result.GetData<float>();
    // The two axes weigh differently, so a swapped x and y or a wrong Width shows up: element 11
    // is (3, 1) and must hold 2 * 3 + 100 = 106.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_FLOAT_EQ(v[y * w + x], 2.0f * x + 100.0f * y) << x << "," << y;
}

TEST_F(ComputeShaderTest, CopyKernelReadsAFloatTextureBack) {
    auto cs = ComputeShader::Load("compute/basic.compute");
    const int k = cs->FindKernel("CopyTexture");
    ASSERT_TRUE(cs->IsSupported(k)) << cs->Error();
    unsigned sx = 0, sy = 0, sz = 0;
    cs->GetKernelThreadGroupSizes(k, sx, sy, sz);
    EXPECT_EQ(sx, 8u); // the source declares none: the kernel line's size is added
    EXPECT_EQ(sy, 8u);
    EXPECT_EQ(sz, 1u);

    const int w = 16, h = 8;
    const GLuint tex = MakeFloatTexture(w, h);
    ComputeBuffer result(w * h, sizeof(float));
    cs->SetInt("Width", w);
    cs->SetBuffer(k, "Result", result);
    cs->SetTexture(k, "Source", tex);
    // 16 / 8 = 2 by 8 / 8 = 1 groups of 8x8 cover the 128 texels exactly.
    ASSERT_TRUE(cs->Dispatch(k, w / 8, h / 8, 1));

    const std::vector<float> v = result.GetData<float>();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_FLOAT_EQ(v[y * w + x], x + 0.5f * y) << x << "," << y;
    glDeleteTextures(1, &tex);
}

// Neither block declares a binding: each must still get its own.
TEST_F(ComputeShaderTest, TwoBlocksWithoutBindingsReadAndWriteTheirOwnBuffers) {
    auto cs = ComputeShader::Load("compute/basic.compute");
    const int k = cs->FindKernel("AddBuffers");
    ASSERT_TRUE(cs->IsSupported(k)) << cs->Error();
    std::vector<float> base(64), addend(64);
    for (int i = 0; i < 64; ++i) {
        base[i] = static_cast<float>(i);
        // The factor 1000 keeps the two inputs apart. For i = 3 the kernel must give 3 + 3000 +
        // 0.25 = 3003.25; if both blocks shared one buffer, the sum would be 6.25 or 6000.25
        // instead.
        addend[i] = 1000.0f * static_cast<float>(i);
    }
    ComputeBuffer result(64, sizeof(float)), add(64, sizeof(float));
    result.SetData(base);
    add.SetData(addend);
    cs->SetBuffer(k, "Result", result);
    cs->SetBuffer(k, "Addend", add);
    cs->SetVector("Bias", {0.0f, 0.25f, 9.0f, 9.0f}); // a vec2 uniform: takes x and y
    ASSERT_TRUE(cs->Dispatch(k, 1, 1, 1));

    const std::vector<float> v = result.GetData<float>();
    for (int i = 0; i < 64; ++i) EXPECT_FLOAT_EQ(v[i], 1001.0f * i + 0.25f) << i;
    // The input block must come back as it was uploaded, so the sums went to Result alone.
    EXPECT_EQ(add.GetData<float>(), addend);
}

// Supplies one input at a time and retries, so each refusal can be put down to the input that is
// still absent.
TEST_F(ComputeShaderTest, DispatchRunsOnlyOnceEveryBlockAndSamplerIsSet) {
    auto cs = ComputeShader::Load("compute/basic.compute");
    const int k = cs->FindKernel("CopyTexture");
    ComputeBuffer result(64, sizeof(float));
    EXPECT_FALSE(cs->Dispatch(k, 1, 1, 1)); // nothing set
    cs->SetBuffer(k, "Result", result);
    EXPECT_FALSE(cs->Dispatch(k, 1, 1, 1)); // no texture
    const GLuint tex = MakeFloatTexture(8, 8);
    cs->SetTexture(k, "Source", tex);
    // A zero group count is refused although all inputs are set. GL itself would accept it and
    // silently do nothing, so the return value is what tells the caller.
    EXPECT_FALSE(cs->Dispatch(k, 0, 1, 1));
    // One group of 8x8 matches both the 8x8 texture and the 64 floats.
    EXPECT_TRUE(cs->Dispatch(k, 1, 1, 1));
    glDeleteTextures(1, &tex);
}

TEST_F(ComputeShaderTest, MissingKernelIsANoOpEverywhere) {
    auto cs = ComputeShader::Load("compute/basic.compute");
    const int k = cs->FindKernel("NoSuchKernel");
    // -1 is the result for an unknown name. The setters and queries below must take it without
    // effect, so a caller can look a kernel up once and go on without a check.
    EXPECT_EQ(k, -1);
    ComputeBuffer result(4, sizeof(float));
    cs->SetBuffer(k, "Result", result);
    cs->SetTexture(k, "Source", 1);
    EXPECT_FALSE(cs->IsSupported(k));
    EXPECT_FALSE(cs->Dispatch(k, 1, 1, 1));
    unsigned sx = 0, sy = 0, sz = 0;
    cs->GetKernelThreadGroupSizes(k, sx, sy, sz);
    EXPECT_EQ(sx * sy * sz, 1u); // never 0: dividing work by it stays safe
}

TEST_F(ComputeShaderTest, LoadSharesOneShaderPerPathUntilTheCacheIsCleared) {
    auto a = ComputeShader::Load("compute/basic.compute");
    // Compares pointers: the path with the leading content folder leads to the same cached object,
    // so state set through one handle is seen through the other.
    EXPECT_EQ(ComputeShader::Load("content/compute/basic.compute"), a); // the same file
    ComputeShader::ClearCache();
    // a still holds the old shader, so the new one cannot land at the same address and compare
    // equal by accident.
    EXPECT_NE(ComputeShader::Load("compute/basic.compute"), a);
}

TEST_F(ComputeShaderTest, BrokenKernelReportsFileKernelAndLogWhileTheOthersWork) {
    auto cs = ComputeShader::Load("compute/broken.compute");
    const int good = cs->FindKernel("Good"), broken = cs->FindKernel("Broken");
    // A kernel that fails to compile still keeps its index, unlike a name that is absent from the
    // file, so the later calls reach the broken kernel itself.
    ASSERT_GE(broken, 0);
    EXPECT_TRUE(cs->IsSupported(good));
    EXPECT_FALSE(cs->IsSupported(broken));
    const std::string& e = cs->Error();
    EXPECT_NE(e.find("compute/broken.compute"), std::string::npos) << e;
    EXPECT_NE(e.find("kernel 'Broken'"), std::string::npos) << e;
    EXPECT_NE(e.find("missingThing"), std::string::npos) << e; // from the GL log
    EXPECT_NE(e.find(":10("), std::string::npos) << e;         // the file's line, in Mesa's "0:10(15)" form
    EXPECT_EQ(e.find("kernel 'Good'"), std::string::npos) << e;
    EXPECT_FALSE(cs->Dispatch(broken, 1, 1, 1));

    ComputeBuffer result(1, sizeof(float));
    cs->SetBuffer(good, "Result", result);
    // The error text left by the other kernel does not stop this one: support is decided per
    // kernel, not per file.
    EXPECT_TRUE(cs->Dispatch(good, 1, 1, 1));
    EXPECT_FLOAT_EQ(result.GetData<float>()[0], 1.0f);
}

TEST_F(ComputeShaderTest, FileErrorsNameFileAndLine) {
    const std::string body = "layout(std430) buffer R { float v[]; };\nvoid main() { v[0] = 1.0; }\n";
    struct Case {
        const char* what;
        std::string source;
        const char* expected;
        // How many kernels remain despite the error: the first A survives its duplicate, and stray
        // words after "common" do not cost the kernel that follows.
        int kernels;
    };
    const Case cases[] = {
        {"no kernel line", body, "t.compute: the file has no kernels", 0},
        {"kernel without name", "// kernel\n" + body, "t.compute:1: expected '// kernel NAME'", 0},
        {"two sizes", "// kernel A 8 8\n" + body, "t.compute:1: expected", 0},
        {"zero size", "// kernel A 8 0 1\n" + body, "t.compute:1: the local size of kernel 'A'", 0},
        {"name twice", "// kernel A\n" + body + "// kernel A\n" + body,
         "t.compute:4: kernel 'A' is defined twice", 1},
        {"words after common", "// common helpers\n// kernel A\n" + body, "t.compute:1: nothing may follow",
         1},
    };
    for (const Case& c : cases) {
        // The second argument only labels the messages here; the source comes from the string.
        auto cs = ComputeShader::FromSource(c.source, "t.compute");
        EXPECT_NE(cs->Error().find(c.expected), std::string::npos) << c.what << ": " << cs->Error();
        EXPECT_EQ(cs->KernelCount(), c.kernels) << c.what;
    }
    // A missing file gives an object too, not null: it has no kernels and carries the reason in
    // Error().
    auto missing = ComputeShader::Load("compute/missing.compute");
    EXPECT_EQ(missing->KernelCount(), 0);
    EXPECT_NE(missing->Error().find("compute/missing.compute: cannot open"), std::string::npos)
        << missing->Error();
}

} // namespace
