// Shader warm-up: a folder's shaders compiled in every keyword combination before anything draws them.

#include "engine/gfx/ShaderWarmUp.h"

#include "GfxTestSupport.h"

using namespace engine;
using namespace engine::test;

using ShaderWarmUpGpu = GfxTest;

TEST_F(ShaderWarmUpGpu, FolderCollectionCompilesEveryKeywordVariantOfEveryPass) {
    ShaderVariantCollection c = ShaderVariantCollection::FromFolder("warmup");
    EXPECT_EQ(c.ShaderPaths(), (std::vector<std::string>{"warmup/Two.shader", "warmup/nested/Trap.shader"}))
        << "every .shader file below the folder, in path order, nothing else";

    // Loading alone compiles the keyword-free variants, so the trap is still hidden.
    EXPECT_TRUE(Shader::Load("warmup/nested/Trap.shader")->Ok());
    EXPECT_FALSE(c.IsWarmedUp());

    // A pass with n on/off keywords has 2^n variants: two keywords give 4, none gives 1 and one
    // gives 2, so 7 in all.
    EXPECT_EQ(c.WarmUp(), 4 + 1 + 2);
    EXPECT_TRUE(c.IsWarmedUp());
    // Ok() was true for this path before the warm-up. A variant that fails later turns the loaded
    // shader's state to broken, so Ok() speaks only for what has been compiled so far.
    std::shared_ptr<Shader> trap = Shader::Load("warmup/nested/Trap.shader");
    EXPECT_FALSE(trap->Ok()) << "the variant nobody has drawn yet was compiled";
    EXPECT_NE(trap->Error().find("(keywords TRAP_ON)"), std::string::npos) << trap->Error();
    ASSERT_EQ(errors.size(), 1u) << "only the broken variant reports";

    std::shared_ptr<Shader> two = Shader::Load("warmup/Two.shader");
    EXPECT_TRUE(two->Ok()) << two->Error();
    int red = Shader::PropertyToID("RED_ON"), blue = Shader::PropertyToID("BLUE_ON");
    const int both[] = {red, blue};
    // Program takes keywords as property ids, and 0 is never a valid GL program name.
    EXPECT_NE(two->Program(0, 0, both), 0u);

    // The return value counts the variants covered, not the ones newly compiled, so it stays at 7.
    EXPECT_EQ(c.WarmUp(), 7) << "a second warm-up finds everything compiled";
    EXPECT_EQ(errors.size(), 1u) << "a failed variant is not compiled again";
}

TEST_F(ShaderWarmUpGpu, MissingFolderGivesAnEmptyCollectionAndSaysWhy) {
    std::string error;
    // The reason goes into the out parameter and not into `errors`, which is why the last check of
    // this test counts one message only.
    ShaderVariantCollection c = ShaderVariantCollection::FromFolder("no-such-folder", &error);
    EXPECT_TRUE(c.ShaderPaths().empty());
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_EQ(c.WarmUp(), 0);
    EXPECT_TRUE(c.IsWarmedUp()) << "an empty collection is warm at once";

    ShaderVariantCollection listed;
    // Add takes the path as it is; the file is first found unreadable during WarmUp.
    listed.Add("shaders/Nowhere.shader");
    EXPECT_EQ(listed.WarmUp(), 0) << "an unreadable shader has no variants";
    EXPECT_EQ(errors.size(), 1u);
}
