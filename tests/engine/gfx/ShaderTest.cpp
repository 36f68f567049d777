/*
 * Checks shader loading, lookup by name and tag, keyword variants and property ids on a real GL
 * context. A test loads a shader by path or from source text, often wraps it in a Material, then
 * blits into a small target and reads a pixel back, or compares the program handles that variants
 * resolve to. Reported messages collect in `errors`, so its size shows whether a failure was
 * reported once or repeated. Global keywords and property values are static state on Shader,
 * shared by every material, so a test that turns a global keyword on also turns it off.
 */
#include "GfxTestSupport.h"

using namespace engine;
using namespace engine::test;

using ShaderGpu = GfxTest;

TEST_F(ShaderGpu, BrokenShaderNamesFilePassAndLogOnceAndDrawsNothing) {
    std::shared_ptr<Shader> s = Shader::Load("shaders/Broken.shader");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Ok());
    const std::string& e = s->Error();
    EXPECT_NE(e.find("shaders/Broken.shader"), std::string::npos) << e;
    EXPECT_NE(e.find("pass 'Main'"), std::string::npos) << e;
    EXPECT_NE(e.find("fragment stage does not compile"), std::string::npos) << e;
    EXPECT_NE(e.find("undefined_thing"), std::string::npos) << e; // GL's own log
    EXPECT_NE(e.find("0:9("), std::string::npos) << e;            // on the file's line
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], e);

    auto rt = Target(4, 4);
    // The green fill is the evidence: a blit through the broken pass has to leave this colour
    // untouched.
    Clear(*rt, Color::Green());
    Material m(s);
    Graphics::Blit(nullptr, rt.get(), &m, 0);
    EXPECT_FALSE(m.SetPass(0));
    EXPECT_TRUE(Near(Pixel(*rt, 1, 1), Color::Green()));
    EXPECT_EQ(errors.size(), 1u); // the failed variant is not compiled again
    // A broken shader stays cached under its path, so loading it again returns the same object and
    // no second compile.
    EXPECT_EQ(Shader::Load("shaders/Broken.shader"), s);
}

TEST_F(ShaderGpu, MissingOrUnparsableFilesGiveABrokenShaderNotACrash) {
    std::shared_ptr<Shader> missing = Shader::Load("shaders/Nowhere.shader");
    EXPECT_FALSE(missing->Ok());
    EXPECT_NE(missing->Error().find("Nowhere.shader"), std::string::npos) << missing->Error();
    EXPECT_EQ(missing->PassCount(), 0);

    // The second argument only labels the source in messages. The bad cull value sits on the
    // second line, hence inline.shader:2 below.
    std::shared_ptr<Shader> bad = Shader::FromSource("// pass A\n// cull Sideways\n", "inline.shader");
    EXPECT_FALSE(bad->Ok());
    EXPECT_NE(bad->Error().find("inline.shader:2"), std::string::npos) << bad->Error();
    Material m(bad);
    EXPECT_FALSE(m.SetPass(0));
    // One message for the missing file and one for the unparsable source; the failed SetPass adds
    // none.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(ShaderGpu, PassesAndSubShadersAreFoundByNameAndTag) {
    std::shared_ptr<Shader> s = Shader::Load("shaders/SculptReplace.shader");
    ASSERT_TRUE(s->Ok()) << s->Error();
    EXPECT_EQ(s->Name(), "Test/SculptReplace");
    EXPECT_EQ(s->SubShaderCount(), 2);
    EXPECT_EQ(s->FindSubShader("SculptTypeFloat", "Add"), 1);
    EXPECT_EQ(s->FindSubShader("SculptTypeFloat", "Sub"), 0);
    // The lookup needs tag and value to match together, and returns -1 when no sub-shader has that
    // pair.
    EXPECT_EQ(s->FindSubShader("Other", "x"), 1);
    EXPECT_EQ(s->FindSubShader("SculptTypeFloat", "Mul"), -1);
    EXPECT_EQ(s->Tag(1, "Other"), "x");
    // A tag the sub-shader does not carry reads as an empty string, not as an error.
    EXPECT_EQ(s->Tag(0, "Other"), "");

    std::shared_ptr<Shader> blend = Shader::Load("shaders/Blend.shader");
    ASSERT_TRUE(blend->Ok()) << blend->Error();
    EXPECT_EQ(blend->PassCount(), 3);
    EXPECT_EQ(blend->FindPass("Max"), 1);
    EXPECT_EQ(blend->FindPass("Nope"), -1);
    EXPECT_EQ(blend->PassName(2), "Min");
    EXPECT_EQ(blend->PassState(2).op, BlendOp::Min);
    EXPECT_EQ(blend->PassState(2).ztest, CompareFunc::Always);
    EXPECT_EQ(Shader::Load("content/shaders/Blend.shader"), blend); // one file, one shader
    EXPECT_GE(blend->UniformLocation(0, 0, "_Value"), 0);
    // GL gives location -1 for a name that is not an active uniform of the linked program.
    EXPECT_EQ(blend->UniformLocation(0, 0, "_Unused"), -1);
}

TEST_F(ShaderGpu, EachKeywordCombinationIsItsOwnCachedVariant) {
    std::shared_ptr<Shader> s = Shader::Load("shaders/Keywords.shader");
    ASSERT_TRUE(s->Ok()) << s->Error();
    Material m(s);
    auto rt = Target(2, 2);
    auto colourWith = [&] {
        Graphics::Blit(nullptr, rt.get(), &m, 0);
        return Pixel(*rt, 0, 0);
    };
    // Handles are kept from the first use of each combination, so the end of the test can tell a
    // cached program from a new one.
    GLuint none = s->Program(0, 0, m.Keywords());
    EXPECT_TRUE(Near(colourWith(), Color::Black()));

    m.EnableKeyword("RED_ON");
    GLuint red = s->Program(0, 0, m.Keywords());
    EXPECT_TRUE(Near(colourWith(), Color::Red()));

    Shader::EnableKeyword("BLUE_ON"); // global keywords add to the material's
    EXPECT_TRUE(Near(colourWith(), Color(1, 0, 1, 1)));
    // Only RED_ON is passed in here, yet the handle must differ from red: Program adds the global
    // keywords itself.
    GLuint both = s->Program(0, 0, m.Keywords());

    m.DisableKeyword("RED_ON");
    EXPECT_TRUE(Near(colourWith(), Color::Blue()));
    Shader::DisableKeyword("BLUE_ON");
    EXPECT_TRUE(Near(colourWith(), Color::Black()));

    // Keywords the pass does not declare make no new variant.
    m.EnableKeyword("UNRELATED");
    // With UNRELATED on, the lookup must still land on the keyword-free program; otherwise each
    // stray keyword would multiply the compiled variants.
    EXPECT_EQ(s->Program(0, 0, m.Keywords()), none);
    m.EnableKeyword("RED_ON");
    EXPECT_EQ(s->Program(0, 0, m.Keywords()), red);
    EXPECT_NE(none, red);
    EXPECT_NE(red, both);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShaderGpu, PropertyIdsAreStableAndNameAndIdSettersMeetInOneValue) {
    int id = Shader::PropertyToID("_SomeValue");
    EXPECT_EQ(Shader::PropertyToID("_SomeValue"), id);
    EXPECT_NE(Shader::PropertyToID("_OtherValue"), id);
    EXPECT_EQ(PropertyName(id), "_SomeValue");

    Shader::SetGlobalFloat("_SomeValue", 2.0f);
    Shader::SetGlobalFloat(id, 3.0f);
    // Written by name as 2, then by id as 3: reading 3 by name shows both setters reach one slot.
    EXPECT_EQ(Shader::Globals().GetFloat("_SomeValue"), 3.0f);
    Shader::SetGlobalColor(id, Color(0.1f, 0.2f, 0.3f, 0.4f)); // a new type replaces the value
    EXPECT_EQ(Shader::Globals().GetVector(id), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // Counts stored values, not known names, so _OtherValue, which only has an id, is not
    // included. The float and the colour shared one entry.
    EXPECT_EQ(Shader::Globals().Values().size(), 1u);
}
