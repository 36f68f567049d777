/*
 * Checks the capability queries against the shared headless context, then switches compute off by
 * hand and builds a shader meanwhile. That shader keeps its kernel list but refuses to run. The
 * switch is global state, so it has to be off again before other tests use compute.
 */
#include "engine/gfx/Capabilities.h"

#include "GlContext.h"
#include "engine/gfx/ComputeShader.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Capabilities, HeadlessCoreContextSupportsComputeAndAsyncReadback) {
    ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
    EXPECT_GE(Capabilities::GlVersion(), 45);
    EXPECT_FALSE(Capabilities::IsGles());
    EXPECT_TRUE(Capabilities::SupportsComputeShaders());
    EXPECT_TRUE(Capabilities::SupportsAsyncReadback());
}

TEST(Capabilities, ForceNoComputeTurnsComputeOffSoShadersCompileNothing) {
    ASSERT_TRUE(test::GlContext::Shared().Ok()) << test::GlContext::Shared().Error();
    const char* source = "// kernel Sum 16 2 1\nvoid main() {}\n";
    Capabilities::ForceNoCompute(true);
    EXPECT_FALSE(Capabilities::SupportsComputeShaders());
    EXPECT_TRUE(Capabilities::SupportsAsyncReadback());
    auto off = ComputeShader::FromSource(source, "sum.compute");
    // Switched back before the first ASSERT after it, which could leave the test early. The shader
    // built meanwhile stays unsupported, as the checks below show.
    Capabilities::ForceNoCompute(false);

    const int k = off->FindKernel("Sum");
    ASSERT_EQ(k, 0); // the file is still read
    EXPECT_FALSE(off->IsSupported(k));
    EXPECT_FALSE(off->Dispatch(k, 1, 1, 1));
    EXPECT_NE(off->Error().find("not supported"), std::string::npos) << off->Error();
    unsigned x = 0, y = 0, z = 0;
    off->GetKernelThreadGroupSizes(k, x, y, z);
    // 16 * 2 * 1 from the kernel line, available without a compiled program.
    EXPECT_EQ(x * y * z, 32u);

    EXPECT_TRUE(Capabilities::SupportsComputeShaders());
    EXPECT_TRUE(ComputeShader::FromSource(source, "sum.compute")->IsSupported(0));
}
