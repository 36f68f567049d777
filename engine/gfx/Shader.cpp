/*
 * Turns shader text into GL programs, one for each keyword combination in use, and binds them with
 * render state and property values. Load and FromSource go through Build, which compiles each pass
 * for the global keywords then on; other combinations compile when GetVariant first meets them, on
 * behalf of Program, UniformLocation, BindPass or HashPass. BindPass notes the program and its
 * matrix locations in file-wide variables that SetObjectMatrix uses, so SetObjectMatrix has to
 * follow BindPass with no other program made current in between.
 */
#include "engine/gfx/Shader.h"

#include "engine/core/Content.h"
#include "engine/gfx/GlHandle.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <unordered_map>

namespace engine {

namespace {

// Property ids of the keywords switched on for all shaders, without duplicates, since
// EnableKeyword looks before it adds.
std::vector<int>& GlobalKeywords() {
    static std::vector<int> k;
    return k;
}

// What the pass bound last, for Shader::SetObjectMatrix.
GLuint s_boundProgram = 0;
// A location of -1 means that the bound program does not use that matrix.
GLint s_boundObjectToWorld = -1, s_boundWorldToObject = -1;

// GLSL wants #version ahead of everything else, so this goes before the keyword defines. GLSL ES
// gives fragment shaders no default float precision, hence the precision lines.
const char* Prelude() {
    return Graphics::IsGles() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                              : "#version 330 core\n";
}

std::string InfoLog(GLuint object, bool program) {
    GLint len = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // GL's length counts the closing null, which is trimmed below along with trailing newlines. At
    // least one char is allocated, even when GL has no log.
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, len, nullptr, log.data());
    else
        glGetShaderInfoLog(object, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// A uniform as GL reported it at link, with what our draws need to know to set it.
struct UniformSlot {
    int id = -1; // property id of the name (arrays without "[0]")
    GLint location = -1;
    GLenum type = 0;
    GLint count = 1;  // array length
    int unit = -1;    // samplers: the texture unit, fixed at link
    // Stays -1 for a name without that suffix.
    int texelOf = -1; // "<tex>_TexelSize": the property id of <tex>
};

// Compiles one stage: the prelude and defines, then each chunk behind a #line of its file line. On failure
// returns nothing and GL's log in log.
gl::ShaderObject CompileStage(GLenum stage, const std::string& head, const std::vector<SourceChunk>& chunks,
                              std::string& log) {
    std::string text = head;
    for (const SourceChunk& c : chunks) text += "#line " + std::to_string(c.line) + "\n" + c.text;
    // Owned from the start, so the failing return deletes the GL object too.
    gl::ShaderObject sh(glCreateShader(stage));
    const char* ptr = text.c_str();
    glShaderSource(sh.Get(), 1, &ptr, nullptr);
    glCompileShader(sh.Get());
    GLint ok = GL_FALSE;
    glGetShaderiv(sh.Get(), GL_COMPILE_STATUS, &ok);
    if (ok) return sh;
    log = InfoLog(sh.Get(), false);
    return {};
}

// Lists the uniforms we set and gives each sampler its texture unit. Leaves prog current.
std::vector<UniformSlot> ReadUniforms(GLuint prog) {
    GLint count = 0, maxLen = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(prog, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLen);
    std::string name(static_cast<size_t>(std::max(maxLen, 1)), '\0');
    // The caller's program is not put back after: it may be one GL deletes as soon as it stops being current.
    glUseProgram(prog);
    std::vector<UniformSlot> out;
    int nextUnit = 0;
    constexpr std::string_view TEXEL = "_TexelSize";
    for (GLint i = 0; i < count; ++i) {
        GLsizei len = 0;
        UniformSlot u;
        glGetActiveUniform(prog, static_cast<GLuint>(i), maxLen, &len, &u.count, &u.type, name.data());
        std::string n(name.data(), static_cast<size_t>(len));
        // The loop index is not the location; GL gives that only by name, and here still by the
        // full name with its "[0]".
        u.location = glGetUniformLocation(prog, n.c_str());
        if (u.location < 0) continue; // a member of a uniform block: not ours to set
        // GL lists an array as "_LightPos[0]", while properties are set as "_LightPos"; without
        // the cut the two ids would not match.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        u.id = PropertyToID(n);
        if (u.type == GL_SAMPLER_2D) {
            // Units count up from 0 in the order GL lists the samplers. The number is stored in
            // the program, so BindPass only has to bind textures to the units.
            u.unit = nextUnit++;
            glUniform1i(u.location, u.unit);
        }
        // "_MainTex_TexelSize" yields the id of "_MainTex". The size test shuts out a uniform
        // named just "_TexelSize", which has no texture name in front.
        if (n.size() > TEXEL.size() && n.compare(n.size() - TEXEL.size(), TEXEL.size(), TEXEL) == 0)
            u.texelOf = PropertyToID(std::string_view(n).substr(0, n.size() - TEXEL.size()));
        out.push_back(u);
    }
    return out;
}

// Sends one non-sampler value; value is null when no set has it (then zero, or identity for a matrix).
void SetUniform(const UniformSlot& u, const PropertyValue* value, glm::vec4 vec) {
    // GL reports an array of one element with count 1, just like a plain uniform, so the type of
    // the value has to decide there.
    bool isArray =
        u.count > 1 ||
        (value && (value->type == PropertyType::FloatArray || value->type == PropertyType::VectorArray));
    if (isArray) {
        // Static so that their memory is reused from uniform to uniform; their contents do not
        // outlast the call.
        static std::vector<glm::vec4> elements;
        static std::vector<float> xs;
        // The whole array is sent each time. Two values for an array of 4 go out as those two and
        // two zeros, so nothing from an earlier draw stays behind; values beyond the array's
        // length are dropped.
        elements.assign(static_cast<size_t>(u.count), glm::vec4(0.0f));
        if (value)
            std::copy_n(value->array.begin(), std::min(value->array.size(), elements.size()),
                        elements.begin());
        if (u.type == GL_FLOAT_VEC4) {
            glUniform4fv(u.location, u.count, &elements[0].x);
        } else if (u.type == GL_FLOAT) {
            xs.resize(elements.size());
            // Float arrays are held one float to a vec4, in x, and GL wants them packed.
            for (size_t i = 0; i < xs.size(); ++i) xs[i] = elements[i].x;
            glUniform1fv(u.location, u.count, xs.data());
        }
        return;
    }
    switch (u.type) {
    case GL_FLOAT:
        glUniform1f(u.location, vec.x);
        break;
    case GL_FLOAT_VEC2:
        glUniform2f(u.location, vec.x, vec.y);
        break;
    case GL_FLOAT_VEC3:
        glUniform3f(u.location, vec.x, vec.y, vec.z);
        break;
    case GL_FLOAT_VEC4:
        glUniform4f(u.location, vec.x, vec.y, vec.z, vec.w);
        break;
    case GL_INT:
    case GL_BOOL:
        // Converting to an integer drops the fraction: 2.9 is sent as 2.
        glUniform1i(u.location, static_cast<GLint>(vec.x));
        break;
    case GL_FLOAT_MAT4: {
        glm::mat4 m = value && value->type == PropertyType::Matrix ? value->matrix : glm::mat4(1.0f);
        // No transpose: glm stores matrices by columns, as GL expects them.
        glUniformMatrix4fv(u.location, 1, GL_FALSE, &m[0][0]);
        break;
    }
    default:
        break; // other types are not set from properties
    }
}

// GL names of the render state values, indexed by the enumerations' values.
constexpr GLenum BLEND_FACTOR_GL[] = {GL_ZERO,      GL_ONE,
                                      GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                      GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
constexpr GLenum BLEND_OP_GL[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum COMPARE_GL[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

// These catch an enumerator added at the end without its table entry. They compare lengths only,
// so the order of a table must be kept in step with its enumeration by hand.
static_assert(std::size(BLEND_FACTOR_GL) == static_cast<size_t>(BlendFactor::OneMinusDstAlpha) + 1);
static_assert(std::size(BLEND_OP_GL) == static_cast<size_t>(BlendOp::Max) + 1);
static_assert(std::size(COMPARE_GL) == static_cast<size_t>(CompareFunc::Always) + 1);

template <size_t N, class E>
GLenum ToGl(const GLenum (&table)[N], E e) {
    return table[static_cast<size_t>(e)];
}

// Sets each state it covers on every call, whatever was set before, so a pass inherits none of
// them from the previous draw. The exceptions are the factors and equation while blending is off
// and the cull face while culling is off, which then have no effect.
void ApplyRenderState(const RenderState& s) {
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(ToGl(BLEND_FACTOR_GL, s.src), ToGl(BLEND_FACTOR_GL, s.dst),
                            ToGl(BLEND_FACTOR_GL, s.srcAlpha), ToGl(BLEND_FACTOR_GL, s.dstAlpha));
        glBlendEquation(ToGl(BLEND_OP_GL, s.op));
    } else {
        glDisable(GL_BLEND);
    }
    // The depth test stays on for ztest Always: with it off GL would not write depth either.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(ToGl(COMPARE_GL, s.ztest));
    glDepthMask(s.zwrite ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Left-handed world: a front face winds clockwise as the camera sees it.
    glFrontFace(GL_CW);
}

// A keyword is on when either the material or the global list has it, so a material cannot switch
// off a global one.
bool KeywordOn(int id, std::span<const int> materialKeywords) {
    const std::vector<int>& g = GlobalKeywords();
    return std::find(materialKeywords.begin(), materialKeywords.end(), id) != materialKeywords.end() ||
           std::find(g.begin(), g.end(), id) != g.end();
}

// "content/shaders/effects/Particle.shader" gives "Particle". A name whose only dot comes first,
// such as ".shader", is kept whole instead of becoming empty.
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Keyed by resolved path. Shaders that failed to load are kept as well.
std::unordered_map<std::string, std::shared_ptr<Shader>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Shader>> c;
    return c;
}

} // namespace

// One compiled combination of a pass's keywords.
struct Shader::Variant {
    gl::Program program;
    std::vector<UniformSlot> uniforms;
    GLint objectToWorld = -1, worldToObject = -1;
};

struct Shader::Pass {
    PassSource source;
    std::vector<int> keywordIds; // bit i of a variant's mask is keywordIds[i]
    // Mutable because variants are compiled on demand from const methods such as BindPass.
    mutable std::unordered_map<uint32_t, std::unique_ptr<Variant>> variants; // null entry: failed
};

Shader::Shader(std::string label, std::string name) : _label(std::move(label)), _name(std::move(name)) {}

Shader::~Shader() {
    // The shader's programs go with it, and GL may give their numbers to new ones. Forgetting the
    // bound pass makes SetObjectMatrix do nothing until the next BindPass, whichever shader was
    // bound.
    s_boundProgram = 0;
}

PropertySet& Shader::MutableGlobals() {
    static PropertySet globals;
    return globals;
}

void Shader::Fail(const std::string& message) const {
    // The first message is kept as the shader's error; later ones, such as those of other
    // variants, are only reported.
    if (_error.empty()) _error = message;
    Graphics::ReportError(message);
}

// Returns a shader even when parsing fails: it then has an error and no sub-shaders, so binding it
// returns false. The name falls back to the label's file stem when the source gives none.
std::shared_ptr<Shader> Shader::Build(std::string_view text, const std::string& label, bool compileNow) {
    std::string error;
    std::optional<ShaderSource> src = ShaderSource::Parse(text, label, &error);
    std::shared_ptr<Shader> s(new Shader(label, src && !src->name.empty() ? src->name : StemOf(label)));
    if (!src) {
        s->Fail(error);
        return s;
    }
    for (SubShaderSource& sub : src->subShaders) {
        SubShader out;
        out.tags = std::move(sub.tags);
        for (PassSource& ps : sub.passes) {
            Pass p;
            // The ids are taken before the move below empties ps. Their order fixes which bit of
            // the mask each keyword owns.
            for (const std::string& k : ps.keywords) p.keywordIds.push_back(PropertyToID(k));
            p.source = std::move(ps);
            out.passes.push_back(std::move(p));
        }
        s->_subs.push_back(std::move(out));
    }
    // Compiling now brings errors out at load and not at the first draw. No material keywords are
    // passed, so only the global ones count here.
    if (compileNow)
        for (int i = 0; i < s->SubShaderCount(); ++i)
            for (int p = 0; p < s->PassCount(i); ++p) s->GetVariant(i, p, {});
    return s;
}

std::shared_ptr<Shader> Shader::Load(const std::string& path) {
    std::string key = Content::Resolve(path);
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    std::string error;
    std::optional<std::string> text = Content::ReadText(path, &error);
    std::shared_ptr<Shader> s;
    if (text) {
        s = Build(*text, path, true);
    } else {
        s.reset(new Shader(path, StemOf(path)));
        s->Fail("shader " + error);
    }
    // A failure is cached too, so asking for the path again neither reads the file nor reports the
    // error until ClearCache.
    Cache()[key] = s;
    return s;
}

std::shared_ptr<Shader> Shader::FromSource(std::string_view text, const std::string& label) {
    return Build(text, label, true);
}

void Shader::ClearCache() {
    // Shaders held elsewhere live on, so after this a new Load of the same path gives a second,
    // separate object.
    Cache().clear();
}

int Shader::FindSubShader(std::string_view tagKey, std::string_view tagValue) const {
    for (size_t i = 0; i < _subs.size(); ++i)
        for (const auto& [k, v] : _subs[i].tags)
            if (k == tagKey && v == tagValue) return static_cast<int>(i);
    return -1;
}

// The returned view points into this shader's tags and must not outlive it. A missing key gives an
// empty view.
std::string_view Shader::Tag(int subShader, std::string_view key) const {
    assert(subShader >= 0 && subShader < SubShaderCount() && "sub-shader index out of range");
    if (subShader < 0 || subShader >= SubShaderCount()) return {};
    for (const auto& [k, v] : _subs[static_cast<size_t>(subShader)].tags)
        if (k == key) return v;
    return {};
}

// An index out of range counts as no passes, so FindPass and FindPassData need no check of their
// own on the sub-shader.
int Shader::PassCount(int subShader) const {
    if (subShader < 0 || subShader >= SubShaderCount()) return 0;
    return static_cast<int>(_subs[static_cast<size_t>(subShader)].passes.size());
}

int Shader::FindPass(std::string_view name, int subShader) const {
    for (int i = 0; i < PassCount(subShader); ++i)
        if (_subs[static_cast<size_t>(subShader)].passes[static_cast<size_t>(i)].source.name == name)
            return i;
    return -1;
}

const Shader::Pass* Shader::FindPassData(int subShader, int pass) const {
    if (pass < 0 || pass >= PassCount(subShader)) return nullptr;
    return &_subs[static_cast<size_t>(subShader)].passes[static_cast<size_t>(pass)];
}

const std::string& Shader::PassName(int pass, int subShader) const {
    const Pass* p = FindPassData(subShader, pass);
    assert(p && "pass index out of range");
    // A reference has to be returned even when asserts are compiled out, so a static empty value
    // serves for a missing pass; PassState and PassKeywords do the same.
    static const std::string none;
    return p ? p->source.name : none;
}

const RenderState& Shader::PassState(int pass, int subShader) const {
    const Pass* p = FindPassData(subShader, pass);
    assert(p && "pass index out of range");
    static const RenderState none;
    return p ? p->source.state : none;
}

const std::vector<std::string>& Shader::PassKeywords(int pass, int subShader) const {
    const Pass* p = FindPassData(subShader, pass);
    assert(p && "pass index out of range");
    static const std::vector<std::string> none;
    return p ? p->source.keywords : none;
}

// Finds the program for the keywords now on, compiling it at first use, so any caller may hit a
// compile in mid-frame. Only keywords the pass declares count; others do not lead to a new
// variant. Null means there is no such pass or its variant failed.
const Shader::Variant* Shader::GetVariant(int subShader, int pass,
                                          std::span<const int> materialKeywords) const {
    const Pass* p = FindPassData(subShader, pass);
    // A shader that failed to parse has no passes; asking one that parsed for a missing pass is a mistake.
    assert((p || !_error.empty()) && "pass index out of range");
    if (!p) return nullptr;
    // One bit for each declared keyword: with A, B and C declared and A and C on, the mask is
    // binary 101, or 5. The order in which they were switched on does not matter.
    uint32_t mask = 0;
    for (size_t i = 0; i < p->keywordIds.size(); ++i)
        if (KeywordOn(p->keywordIds[i], materialKeywords)) mask |= 1u << i;
    auto found = p->variants.find(mask);
    if (found != p->variants.end()) return found->second.get();
    // The entry exists as null before compiling starts. Each failing return below leaves it so,
    // and later calls find the null and give up without compiling or reporting again.
    std::unique_ptr<Variant>& slot = p->variants[mask];

    std::string where =
        _label + ": " +
        (p->source.name.empty() ? "pass " + std::to_string(pass) : "pass '" + p->source.name + "'");
    std::string defines, active;
    for (size_t i = 0; i < p->keywordIds.size(); ++i)
        if (mask & (1u << i)) {
            defines += "#define " + p->source.keywords[i] + "\n";
            active += (active.empty() ? "" : " ") + p->source.keywords[i];
        }
    if (!active.empty()) where += " (keywords " + active + ")";

    std::string head = Prelude() + defines, log;
    gl::ShaderObject vs = CompileStage(GL_VERTEX_SHADER, head, p->source.vertex, log);
    if (!vs) {
        Fail(where + ": vertex stage does not compile:\n" + log);
        return nullptr;
    }
    gl::ShaderObject fs = CompileStage(GL_FRAGMENT_SHADER, head, p->source.fragment, log);
    if (!fs) {
        Fail(where + ": fragment stage does not compile:\n" + log);
        return nullptr;
    }

    auto v = std::make_unique<Variant>();
    v->program.Reset(glCreateProgram());
    GLuint prog = v->program.Get();
    glAttachShader(prog, vs.Get());
    glAttachShader(prog, fs.Get());
    // Attribute locations take effect only at the link, so they are bound before it. Being the
    // same in every program, they let one vertex array serve different shaders.
    glBindAttribLocation(prog, ATTRIB_POSITION, "position");
    glBindAttribLocation(prog, ATTRIB_NORMAL, "normal");
    glBindAttribLocation(prog, ATTRIB_UV, "uv");
    glBindAttribLocation(prog, ATTRIB_COLOR, "color");
    glLinkProgram(prog);
    // A shader object that stays attached lives as long as the program, even after deletion;
    // detached, both are freed when vs and fs go out of scope.
    glDetachShader(prog, vs.Get());
    glDetachShader(prog, fs.Get());
    GLint ok = GL_FALSE;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        Fail(where + ": does not link:\n" + InfoLog(prog, true));
        return nullptr;
    }
    v->uniforms = ReadUniforms(prog);
    // ReadUniforms has made the new program current, so the noted locations no longer belong to
    // the current one. SetObjectMatrix now waits for the next BindPass.
    s_boundProgram = 0;
    static const int o2w = PropertyToID("_ObjectToWorld"), w2o = PropertyToID("_WorldToObject");
    // Looked up once here, so that SetObjectMatrix needs no search for each object drawn.
    for (const UniformSlot& u : v->uniforms) {
        if (u.id == o2w) v->objectToWorld = u.location;
        if (u.id == w2o) v->worldToObject = u.location;
    }
    slot = std::move(v);
    return slot.get();
}

GLuint Shader::Program(int subShader, int pass, std::span<const int> materialKeywords) const {
    const Variant* v = GetVariant(subShader, pass, materialKeywords);
    return v ? v->program.Get() : 0;
}

// Gives -1 both for a failed variant and for a uniform that the linked program does not use. An
// array is asked for without "[0]".
GLint Shader::UniformLocation(int subShader, int pass, std::string_view name,
                              std::span<const int> materialKeywords) const {
    const Variant* v = GetVariant(subShader, pass, materialKeywords);
    if (!v) return -1;
    int id = PropertyToID(name);
    for (const UniformSlot& u : v->uniforms)
        if (u.id == id) return u.location;
    return -1;
}

// Makes the variant current, sets its render state and sends a value for each listed uniform.
// False means that nothing was bound and the previous program may still be current, so the caller
// must not draw.
bool Shader::BindPass(int subShader, int pass, const PropertySources& src,
                      std::span<const int> materialKeywords) const {
    const Variant* v = GetVariant(subShader, pass, materialKeywords);
    if (!v) return false;
    const PropertySet& globals = Globals();
    // The first set holding the id wins: block, then material, then draw, then globals. A colour
    // set in both block and material is taken from the block.
    auto find = [&](int id) -> const PropertyValue* {
        for (const PropertySet* set : {src.block, src.material, src.draw, &globals})
            if (set)
                if (const PropertyValue* pv = set->Find(id)) return pv;
        return nullptr;
    };
    // A missing value, one of another type and an empty texture all fall back to white, so each
    // sampler has something to read.
    auto textureOf = [&](int id) -> const Texture* {
        const PropertyValue* pv = find(id);
        if (pv && pv->type == PropertyType::Texture && pv->texture) return pv->texture.get();
        return Texture2D::WhiteTexture().get();
    };

    // glUniform calls write to the current program, so this comes before the loop below.
    glUseProgram(v->program.Get());
    ApplyRenderState(FindPassData(subShader, pass)->source.state);
    s_boundProgram = v->program.Get();
    s_boundObjectToWorld = v->objectToWorld;
    s_boundWorldToObject = v->worldToObject;

    for (const UniformSlot& u : v->uniforms) {
        if (u.unit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(GL_TEXTURE_2D, textureOf(u.id)->Id());
            continue;
        }
        const PropertyValue* pv = find(u.id);
        glm::vec4 vec = pv ? pv->vector : glm::vec4(0.0f);
        // A value set under the texel size's own name wins. Otherwise it comes from the texture
        // its sampler would get, the white one included.
        if (!pv && u.texelOf >= 0) vec = textureOf(u.texelOf)->TexelSize();
        SetUniform(u, pv, vec);
    }
    // Leaves unit 0 active, so code that binds a texture without choosing a unit, such as the
    // RenderTarget constructor, acts on a known one.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// Folds in what BindPass would send, found in the same order of sets, so that equal draws give
// equal hashes. False means the draw cannot be summed up this way; hash may have been changed by
// then and is of no use. The two lookups must be kept alike, or a change of value could go
// unnoticed.
bool Shader::HashPass(int subShader, int pass, const PropertySources& src,
                      std::span<const int> materialKeywords, uint64_t& hash) const {
    const Variant* v = GetVariant(subShader, pass, materialKeywords);
    if (!v) return false;
    const PropertySet& globals = Globals();
    auto find = [&](int id) -> const PropertyValue* {
        for (const PropertySet* set : {src.block, src.material, src.draw, &globals})
            if (set)
                if (const PropertyValue* pv = set->Find(id)) return pv;
        return nullptr;
    };
    const Shader* self = this;
    GLuint program = v->program.Get();
    FoldHash(hash, &self, sizeof self);
    FoldHash(hash, &subShader, sizeof subShader);
    FoldHash(hash, &pass, sizeof pass);
    FoldHash(hash, &program, sizeof program);
    for (const UniformSlot& u : v->uniforms) {
        const PropertyValue* pv = find(u.id);
        bool texture = u.unit >= 0 || (!pv && u.texelOf >= 0);
        if (texture) {
            // Only the default white is known not to change; any other texture may be drawn into or edited.
            const PropertyValue* tv = u.unit >= 0 ? pv : find(u.texelOf);
            if (tv && tv->type == PropertyType::Texture && tv->texture) return false;
            FoldHash(hash, &u.location, sizeof u.location);
            continue;
        }
        // The location goes in even without a value: BindPass then sends a default, which depends
        // only on the uniform.
        FoldHash(hash, &u.location, sizeof u.location);
        if (!pv) continue;
        FoldHash(hash, &pv->type, sizeof pv->type);
        // Vector and matrix are folded whatever the type, so a difference in a field the type does
        // not use changes the hash too.
        FoldHash(hash, &pv->vector, sizeof pv->vector);
        FoldHash(hash, &pv->matrix, sizeof pv->matrix);
        if (!pv->array.empty()) FoldHash(hash, pv->array.data(), pv->array.size() * sizeof(glm::vec4));
    }
    return true;
}

// Sets the matrices of one object, so many objects can be drawn after a single BindPass. Does
// nothing when no pass is noted as bound.
void Shader::SetObjectMatrix(const glm::mat4& objectToWorld) {
    if (!s_boundProgram) return;
    if (s_boundObjectToWorld >= 0)
        glUniformMatrix4fv(s_boundObjectToWorld, 1, GL_FALSE, &objectToWorld[0][0]);
    // The inverse is worked out only for programs that use it. The matrix must be invertible: a
    // scale of 0 on an axis has no inverse.
    if (s_boundWorldToObject >= 0) {
        glm::mat4 inv = glm::inverse(objectToWorld);
        glUniformMatrix4fv(s_boundWorldToObject, 1, GL_FALSE, &inv[0][0]);
    }
}

// Takes effect when a variant is next chosen; a pass already bound keeps its program. Enabling
// twice adds one entry, so a single DisableKeyword undoes it.
void Shader::EnableKeyword(std::string_view name) {
    int id = PropertyToID(name);
    std::vector<int>& g = GlobalKeywords();
    if (std::find(g.begin(), g.end(), id) == g.end()) g.push_back(id);
}

void Shader::DisableKeyword(std::string_view name) {
    std::vector<int>& g = GlobalKeywords();
    g.erase(std::remove(g.begin(), g.end(), PropertyToID(name)), g.end());
}

bool Shader::IsKeywordEnabled(std::string_view name) {
    const std::vector<int>& g = GlobalKeywords();
    return std::find(g.begin(), g.end(), PropertyToID(name)) != g.end();
}

// Clears property values and keywords, but compiled variants stay and are found again once the
// same keywords are on.
void Shader::ResetGlobals() {
    MutableGlobals().Clear();
    GlobalKeywords().clear();
}

} // namespace engine
