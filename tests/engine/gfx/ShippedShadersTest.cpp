// Every shader and compute file the game ships compiles on the GPU, in every keyword variant of every pass of
// every sub-shader: what --check-content cannot see without a GL context.

#include "GfxTestSupport.h"
#include "engine/gfx/Capabilities.h"
#include "engine/gfx/ComputeShader.h"
#include "engine/gfx/ShaderWarmUp.h"

#include <filesystem>

using namespace engine;
using namespace engine::test;

namespace {

// Runs the shared GL fixture against the shipped content folder. The root is set after the base
// SetUp so that this choice is the one in force, and the compute cache is emptied on both sides so
// no test sees kernels loaded by another.
struct ShippedShaders : GfxTest {
    void SetUp() override {
        GfxTest::SetUp();
        Content::SetRoot(DRIPDALE_TEST_DIR "/../../../content");
        ComputeShader::ClearCache();
    }
    void TearDown() override {
        ComputeShader::ClearCache();
        GfxTest::TearDown();
    }
};

} // namespace

TEST_F(ShippedShaders, EveryShaderCompilesInEveryVariant) {
    std::string error;
    ShaderVariantCollection c = ShaderVariantCollection::FromFolder("shaders", &error);
    ASSERT_TRUE(error.empty()) << error;
    // Without a lower bound, a wrong root that finds few or no files would let the loop below pass
    // with nothing checked.
    ASSERT_GT(c.ShaderPaths().size(), 10u) << "the shipped shaders were found";
    const int variants = c.WarmUp();
    // A bound on the sum only: at least one variant per file on average.
    EXPECT_GE(variants, static_cast<int>(c.ShaderPaths().size()));
    for (const std::string& path : c.ShaderPaths()) {
        // Loaded after WarmUp, so Ok() now covers every variant and not just the keyword-free
        // ones.
        std::shared_ptr<Shader> s = Shader::Load(path);
        EXPECT_TRUE(s->Ok()) << path << ": " << s->Error();
        EXPECT_GT(s->SubShaderCount(), 0) << path;
    }
    // Joins all messages, so one failing run lists every broken variant.
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_TRUE(errors.empty()) << variants << " variants, errors:\n" << all;
}

TEST_F(ShippedShaders, EveryComputeFileCompilesEveryKernel) {
    if (!Capabilities::SupportsComputeShaders()) GTEST_SKIP() << "no compute shaders on this context";
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(Content::Root()) / "compute")) {
        if (!e.is_regular_file() || e.path().extension() != ".compute") continue;
        // Load gets a path relative to the content root with forward slashes, whatever separator
        // the platform uses.
        const std::string path = fs::relative(e.path(), Content::Root()).generic_string();
        std::shared_ptr<ComputeShader> cs = ComputeShader::Load(path);
        ++files;
        EXPECT_TRUE(cs->Ok()) << path << ": " << cs->Error();
        EXPECT_GT(cs->KernelCount(), 0) << path;
        for (int k = 0; k < cs->KernelCount(); ++k)
            EXPECT_TRUE(cs->IsSupported(k)) << path << ": " << cs->KernelName(k);
    }
    // An empty folder would skip the loop and pass unnoticed.
    EXPECT_GT(files, 0);
}
