#pragma once
// The text of a shader file, parsed into sub-shaders and passes (no GL here). A file reads:
//
//   // shader Ground
//   // common                      GLSL put in front of every stage below this scope (shader, sub-shader
//   ...GLSL...                     or pass, whichever is open)
//   // subshader SculptType=Add    a sub-shader with tags; a file may have several, or none (one untagged)
//   // pass Main                   a named pass; a stage section before any pass opens an unnamed one
//   // blend One One ; blendop Max ; zwrite off ; ztest Always ; cull Off
//   // keywords GND_FOR_EDITOR FOO each combination that is drawn is compiled when first needed
//   // vertex
//   ...GLSL...
//   // fragment
//   ...GLSL...
//
// Shared GLSL lives in files of its own, put in place by `// include PATH` inside a stage or common section.
//
// Directive lines are strict so that ordinary GLSL comments pass through: `pass` and `shader` take exactly
// one name, `subshader` only Key=Value tokens, `vertex`, `fragment` and `common` nothing. Render state and
// keyword lines belong to a header: before a pass's first stage they set that pass; before a sub-shader's
// first pass they set the defaults of its passes; before the first sub-shader, the defaults of all. Inside
// a stage section such lines are GLSL comments.
//
// Render state values: blend off | blend <src> <dst> [<srcAlpha> <dstAlpha>] with factors Zero, One,
// SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor, DstAlpha,
// OneMinusDstAlpha; blendop Add | Sub | RevSub | Min | Max (needs blend on; Min and Max ignore the factors);
// zwrite on | off; ztest Never | Less | Equal | LEqual | Greater | NotEqual | GEqual | Always;
// cull Back | Front | Off. Defaults: blend off, zwrite on, ztest LEqual, cull Back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};
enum class BlendOp { Add, Sub, RevSub, Min, Max };
enum class CompareFunc { Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };
enum class CullMode { Off, Front, Back };

struct RenderState {
    bool blend = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    BlendFactor srcAlpha = BlendFactor::One;
    BlendFactor dstAlpha = BlendFactor::Zero;
    BlendOp op = BlendOp::Add;
    bool zwrite = true;
    CompareFunc ztest = CompareFunc::LEqual;
    CullMode cull = CullMode::Back;

    bool operator==(const RenderState&) const = default;
};

// A run of GLSL lines and the file line its first line has (for #line, so that GL logs name file lines).
struct SourceChunk {
    int line = 1;
    std::string text;
};

struct PassSource {
    std::string name;
    RenderState state;
    std::vector<std::string> keywords;
    // Common chunks of the enclosing scopes come first, then the stage's own.
    std::vector<SourceChunk> vertex;
    std::vector<SourceChunk> fragment;
};

struct SubShaderSource {
    std::vector<std::pair<std::string, std::string>> tags; // in file order
    std::vector<PassSource> passes;

    // "" when the tag is absent.
    std::string_view Tag(std::string_view key) const;
};

struct ShaderSource {
    std::string name; // from `// shader`, else empty
    std::vector<SubShaderSource> subShaders;

    // Reads the text of `// include PATH` (a GLSL file under content/shaders/); nothing when it cannot.
    using IncludeReader =
        std::function<std::optional<std::string>(const std::string& path, std::string* error)>;

    // Parses a whole file; label names it in errors ("shaders/ground.shader:12: ..."). On failure returns
    // nothing and says why in error. Inside a stage or common section, `// include PATH` puts that file's
    // text in place (read by readInclude, by default from content/shaders/; included files may include
    // others, a few levels deep).
    static std::optional<ShaderSource> Parse(std::string_view text, const std::string& label,
                                             std::string* error = nullptr, IncludeReader readInclude = {});
};

} // namespace engine
