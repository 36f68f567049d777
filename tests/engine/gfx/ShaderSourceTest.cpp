/*
 * Checks the parser that splits a shader file into sub-shaders, passes, render states and GLSL
 * chunks, using directives written as // comments. Each test feeds text to Parse and inspects
 * either the resulting structure or the error message. The line number kept with each chunk
 * matters throughout, because it ties GLSL text back to the line of the file it came from. Include
 * files are supplied by a reader function, so those tests need no files on disk.
 */
#include "engine/gfx/ShaderSource.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Reports a failed parse together with its reason, then returns an empty source. Callers check the
// number of sub-shaders before indexing, so they stop there instead of reading out of range.
ShaderSource ParseOk(std::string_view text) {
    std::string error;
    std::optional<ShaderSource> s = ShaderSource::Parse(text, "test.shader", &error);
    EXPECT_TRUE(s) << error;
    return s ? std::move(*s) : ShaderSource{};
}

// Puts the starting line in front of each chunk's text, so one string comparison covers content,
// order and numbering.
std::string JoinChunks(const std::vector<SourceChunk>& chunks) {
    std::string out;
    for (const SourceChunk& c : chunks) out += std::to_string(c.line) + ":" + c.text;
    return out;
}

} // namespace

TEST(ShaderSource, ParsesSubShadersPassesStatesAndInheritedDefaults) {
    ShaderSource s = ParseOk(R"(// shader Ground
// zwrite off
// common
uniform float _A;
// subshader SculptType=Add Queue=Geometry
// cull Off
// keywords FOO
// pass First
// blend One One ; blendop Max ; ztest Always
// keywords BAR FOO
// vertex
void main() {}
// fragment
void main() {}
// pass Second
// blend SrcAlpha OneMinusSrcAlpha One Zero
// vertex
void main() {}
// fragment
void main() {}
// subshader SculptType=Sub
// vertex
void main() {}
// fragment
void main() {}
)");
    EXPECT_EQ(s.name, "Ground");
    ASSERT_EQ(s.subShaders.size(), 2u);
    const SubShaderSource& add = s.subShaders[0];
    EXPECT_EQ(add.Tag("SculptType"), "Add");
    EXPECT_EQ(add.Tag("Queue"), "Geometry");
    // A tag that was not given reads as empty text and is not an error.
    EXPECT_EQ(add.Tag("Missing"), "");
    ASSERT_EQ(add.passes.size(), 2u);

    const PassSource& first = add.passes[0];
    EXPECT_EQ(first.name, "First");
    // One header line may hold several states separated by semicolons; all three of First's are
    // picked up.
    EXPECT_TRUE(first.state.blend);
    EXPECT_EQ(first.state.op, BlendOp::Max);
    EXPECT_EQ(first.state.ztest, CompareFunc::Always);
    EXPECT_FALSE(first.state.zwrite);                                    // from the whole shader
    EXPECT_EQ(first.state.cull, CullMode::Off);                          // from the sub-shader
    // FOO comes from the sub-shader and BAR from the pass. The pass names FOO again, which adds
    // nothing.
    EXPECT_EQ(first.keywords, (std::vector<std::string>{"FOO", "BAR"})); // inherited first, no repeats

    const PassSource& second = add.passes[1];
    EXPECT_EQ(second.state.src, BlendFactor::SrcAlpha);
    EXPECT_EQ(second.state.dst, BlendFactor::OneMinusSrcAlpha);
    // Four factors set colour and alpha separately: the first two are for colour, the last two for
    // alpha.
    EXPECT_EQ(second.state.srcAlpha, BlendFactor::One);
    EXPECT_EQ(second.state.dstAlpha, BlendFactor::Zero);
    EXPECT_EQ(second.state.op, BlendOp::Add); // a pass's own state does not leak into the next
    EXPECT_EQ(second.keywords, (std::vector<std::string>{"FOO"}));

    // A stage without a pass opens an unnamed one that takes the file's defaults, not the other tag's.
    const SubShaderSource& sub = s.subShaders[1];
    // The text has no pass line here, so the vertex line itself must have opened the pass.
    ASSERT_EQ(sub.passes.size(), 1u);
    EXPECT_EQ(sub.passes[0].name, "");
    // Culling was turned off in the first sub-shader alone, so this one is back at the default.
    // The zwrite setting stood above both and still applies.
    EXPECT_EQ(sub.passes[0].state.cull, CullMode::Back);
    EXPECT_FALSE(sub.passes[0].state.zwrite);

    // The common text comes before the stage, each chunk with the file line its text starts on.
    EXPECT_EQ(JoinChunks(first.vertex), "4:uniform float _A;\n12:void main() {}\n");
}

TEST(ShaderSource, CommentsThatOnlyLookLikeDirectivesStayInTheGlsl) {
    ShaderSource s = ParseOk(R"(// shader Plain
// Draws the ground. Keywords and passes come below.
// pass Main
// vertex
// pass the uv on to the fragment stage
// blend is decided by the pass header, not here
void main() {}
// fragment
void main() {}
)");
    ASSERT_EQ(s.subShaders.size(), 1u);
    // Had the comment starting with "pass the uv" been taken as a directive, there would be a
    // second pass.
    ASSERT_EQ(s.subShaders[0].passes.size(), 1u);
    const PassSource& p = s.subShaders[0].passes[0];
    EXPECT_FALSE(p.state.blend);
    EXPECT_EQ(JoinChunks(p.vertex), "5:// pass the uv on to the fragment stage\n"
                                    "// blend is decided by the pass header, not here\nvoid main() {}\n");
}

TEST(ShaderSource, BadFilesAreRejectedWithFileLineAndReason) {
    const std::string stages = "// vertex\nvoid main() {}\n// fragment\nvoid main() {}\n";
    struct Case {
        std::string text;
        std::string expected;
    };
    // A bad directive is reported on its own line. What a pass lacks as a whole, such as a stage
    // or the blend factors for its operation, is reported on the line that opened the pass. A file
    // without any pass is refused too, even an empty one.
    const Case cases[] = {
        {"// pass A\n// blend One Lots\n" + stages,
         "test.shader:2: `blend One Lots`: expected blend factors"},
        {"// pass A\n// blendop Average\n" + stages, "test.shader:2: `blendop Average`: expected Add"},
        {"// pass A\n// zwrite maybe\n" + stages, "test.shader:2: `zwrite maybe`: expected on or off"},
        {"// pass A\n// ztest Sometimes\n" + stages, "test.shader:2"},
        {"// pass A\n// cull Sideways\n" + stages, "test.shader:2"},
        {"// pass A\n// blend off ; colormask RGB\n" + stages, "unknown render state 'colormask'"},
        {"// pass A\n// blendop Max\n" + stages, "test.shader:1: pass 'A' sets a blend operation but no"},
        {"// pass A\n// keywords 9LIVES\n" + stages,
         "test.shader:2: keyword '9LIVES' is not a GLSL identifier"},
        {"uniform float x;\n" + stages, "test.shader:1: GLSL outside a stage section"},
        {"// pass A\n// vertex\nvoid main() {}\n", "test.shader:1: pass 'A' has no `// fragment` section"},
        {"// pass A\n// fragment\nvoid main() {}\n", "pass 'A' has no `// vertex` section"},
        {"// pass A\n" + stages + "// vertex\nvoid main() {}\n", "test.shader:6: a second `// vertex`"},
        {"// pass A\n" + stages + "// pass A\n" + stages, "test.shader:6: pass 'A' is defined twice"},
        {"// subshader K=1 K=2\n" + stages, "test.shader:1: tag 'K' is given twice"},
        {"// pass A\n" + stages + "// shader Late\n", "test.shader:6: `// shader` must come first"},
        {"// shader Empty\n", "no pass"},
        {"", "no pass"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ShaderSource::Parse(c.text, "test.shader", &error)) << c.text;
        // The expected text need only occur somewhere in the message, so a case can name just the
        // part that matters to it.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error << "\nfor:\n" << c.text;
    }
}

TEST(ShaderSource, IncludesPutSharedFilesInPlaceAndReportWhatCannotBeRead) {
    // Stands in for the disk: a.glsl includes b.glsl, loop.glsl includes itself, and other paths
    // fail with a reason. The reason pointer may be null, so it is checked before it is written.
    auto reader = [](const std::string& path, std::string* why) -> std::optional<std::string> {
        if (path == "lib/a.glsl") return std::string("float A() { return 1.0; }\n// include lib/b.glsl\n");
        if (path == "lib/b.glsl") return std::string("float B() { return 2.0; }\n");
        if (path == "lib/loop.glsl") return std::string("// include lib/loop.glsl\n");
        if (why) *why = "no such file";
        return std::nullopt;
    };
    std::string error;
    auto s = ShaderSource::Parse("// pass P\n// vertex\n// include lib/a.glsl\nvoid main() {}\n// fragment\n"
                                 "void main() {}\n",
                                 "inc.shader", &error, reader);
    ASSERT_TRUE(s) << error;
    const std::string v = JoinChunks(s->subShaders[0].passes[0].vertex);
    EXPECT_NE(v.find("float A()"), std::string::npos) << v;
    EXPECT_NE(v.find("float B()"), std::string::npos) << v;
    // The nested file has to land where the include stood, ahead of main, because GLSL needs
    // functions declared before they are used.
    EXPECT_LT(v.find("float B()"), v.find("void main"));
    EXPECT_NE(v.find("#line 4\n"), std::string::npos) << "numbering resumes after the include: " << v;

    // The first message joins the including file and line with the reader's own reason. The second
    // shows that a file including itself ends at a depth limit instead of recursing forever.
    const std::pair<const char*, const char*> bad[] = {
        {"// vertex\n// include lib/none.glsl\n",
         "inc.shader:2: cannot include 'lib/none.glsl': no such file"},
        {"// vertex\n// include lib/loop.glsl\n", "includes nest too deep"},
    };
    for (auto [text, says] : bad) {
        EXPECT_FALSE(ShaderSource::Parse(text, "inc.shader", &error, reader)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    // The default reader stays inside the shaders folder.
    EXPECT_FALSE(ShaderSource::Parse("// vertex\n// include ../secret.glsl\n", "inc.shader", &error));
    // A path that climbs out with .. is refused for where it leads, and the message says so.
    EXPECT_NE(error.find("stays inside content/shaders/"), std::string::npos) << error;
}
