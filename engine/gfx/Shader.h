#pragma once
// Shaders: a file of sub-shaders and passes (format in ShaderSource.h), compiled into one GL program per
// pass and keyword combination when that combination is first drawn. Also the global shader state:
// values and keywords every draw sees unless its material or property block says otherwise.
//
// What a stage's GLSL sees: the loader puts "#version 330 core" (desktop) or "#version 300 es" with high
// precision (GLES) in front, then "#define KEYWORD" for each active keyword the pass declares. Vertex
// inputs have fixed locations, by name or by layout(location = n): 0 `position` (vec3), 1 `normal`
// (vec3), 2 `uv` (vec2), 3 `color` (vec4; white when a mesh has no colours). Uniforms every draw gets:
// _ObjectToWorld, _WorldToObject, _MatrixV, _MatrixP, _MatrixVP (mat4), _WorldSpaceCameraPos (vec3 or
// vec4), _Time (x: scaled seconds since start, y: the frame's scaled seconds), _LightCount, _LightPos[4],
// _LightColor[4] (see PointLight.h). A uniform "<tex>_TexelSize" with no value of its own reads
// (1/width, 1/height, width, height) of texture <tex>.
//
// A shader that fails to parse or compile never crashes: its error names the file, the pass and GL's log,
// goes to Graphics's error handler once, and drawing with the broken pass draws nothing.

#include "engine/gfx/ShaderProperties.h"
#include "engine/gfx/ShaderSource.h"

#include <cstddef>
#include <cstdint>
#include <epoxy/gl.h>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 64-bit FNV-1a over bytes, for signatures of what a draw would send.
inline void FoldHash(uint64_t& hash, const void* bytes, size_t n) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
}
constexpr uint64_t HASH_SEED = 14695981039346656037ull;

class Shader {
public:
    static constexpr GLuint ATTRIB_POSITION = 0;
    static constexpr GLuint ATTRIB_NORMAL = 1;
    static constexpr GLuint ATTRIB_UV = 2;
    static constexpr GLuint ATTRIB_COLOR = 3;

    // The shader file at path under content/, shared: loaded, parsed and compiled (every pass without
    // keywords) on first use. Never null; check Ok().
    static std::shared_ptr<Shader> Load(const std::string& path);
    // A shader from text, not cached (engine-internal shaders, tests); label names it in errors.
    static std::shared_ptr<Shader> FromSource(std::string_view text, const std::string& label);
    // Forgets loaded shaders (those still in use stay alive with their users).
    static void ClearCache();

    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // From `// shader`, else the file name without its extension.
    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _label; }
    // False once parsing or any compiled variant failed; Error() says the first reason.
    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    int SubShaderCount() const { return static_cast<int>(_subs.size()); }
    // The first sub-shader whose tag key has that value, or -1.
    int FindSubShader(std::string_view tagKey, std::string_view tagValue) const;
    // "" when the sub-shader has no such tag.
    std::string_view Tag(int subShader, std::string_view key) const;
    int PassCount(int subShader = 0) const;
    // Index of the named pass, or -1.
    int FindPass(std::string_view name, int subShader = 0) const;
    const std::string& PassName(int pass, int subShader = 0) const;
    const RenderState& PassState(int pass, int subShader = 0) const;
    const std::vector<std::string>& PassKeywords(int pass, int subShader = 0) const;

    // The GL program of a pass for the keywords that are on (in materialKeywords, ids from PropertyToID,
    // or globally); compiled on first request. 0 when it does not compile or the pass does not exist.
    GLuint Program(int subShader, int pass, std::span<const int> materialKeywords = {}) const;
    // Location of a uniform in that program (names of arrays without "[0]"); -1 when it is not used.
    GLint UniformLocation(int subShader, int pass, std::string_view name,
                          std::span<const int> materialKeywords = {}) const;
    // Makes the pass current: its program, its render state, and every uniform from sources and the
    // globals. False, with nothing bound, when the pass cannot draw.
    bool BindPass(int subShader, int pass, const PropertySources& sources,
                  std::span<const int> materialKeywords = {}) const;
    // Folds into hash what BindPass would send: the pass, its program and the value of every uniform it
    // reads, from the same sources. False when that cannot show every change: the pass cannot draw, or it
    // samples a texture (whose pixels change without any value changing).
    bool HashPass(int subShader, int pass, const PropertySources& sources,
                  std::span<const int> materialKeywords, uint64_t& hash) const;
    // Sends new object matrices to the pass bound last (for drawing several meshes after one bind).
    static void SetObjectMatrix(const glm::mat4& objectToWorld);

    // ---- global shader state --------------------------------------------------------------------------
    static int PropertyToID(std::string_view name) { return engine::PropertyToID(name); }
    static void SetGlobalFloat(std::string_view name, float v) { MutableGlobals().SetFloat(name, v); }
    static void SetGlobalFloat(int id, float v) { MutableGlobals().SetFloat(id, v); }
    static void SetGlobalInt(std::string_view name, int v) { MutableGlobals().SetInt(name, v); }
    static void SetGlobalInt(int id, int v) { MutableGlobals().SetInt(id, v); }
    static void SetGlobalVector(std::string_view name, const glm::vec4& v) {
        MutableGlobals().SetVector(name, v);
    }
    static void SetGlobalVector(int id, const glm::vec4& v) { MutableGlobals().SetVector(id, v); }
    static void SetGlobalColor(std::string_view name, const Color& c) { MutableGlobals().SetColor(name, c); }
    static void SetGlobalColor(int id, const Color& c) { MutableGlobals().SetColor(id, c); }
    static void SetGlobalMatrix(std::string_view name, const glm::mat4& m) {
        MutableGlobals().SetMatrix(name, m);
    }
    static void SetGlobalMatrix(int id, const glm::mat4& m) { MutableGlobals().SetMatrix(id, m); }
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
        MutableGlobals().SetTexture(name, std::move(t));
    }
    static void SetGlobalTexture(int id, std::shared_ptr<Texture> t) {
        MutableGlobals().SetTexture(id, std::move(t));
    }
    static void SetGlobalVectorArray(std::string_view name, std::span<const glm::vec4> v) {
        MutableGlobals().SetVectorArray(name, v);
    }
    static void SetGlobalVectorArray(int id, std::span<const glm::vec4> v) {
        MutableGlobals().SetVectorArray(id, v);
    }
    static const PropertySet& Globals() { return MutableGlobals(); }

    static void EnableKeyword(std::string_view name);
    static void DisableKeyword(std::string_view name);
    static bool IsKeywordEnabled(std::string_view name);
    // Clears every global value and keyword (tests; a fresh start).
    static void ResetGlobals();

private:
    struct Variant;
    struct Pass;
    struct SubShader {
        std::vector<std::pair<std::string, std::string>> tags;
        std::vector<Pass> passes;
    };

    Shader(std::string label, std::string name);
    static std::shared_ptr<Shader> Build(std::string_view text, const std::string& label, bool compileNow);
    static PropertySet& MutableGlobals();
    const Pass* FindPassData(int subShader, int pass) const;
    const Variant* GetVariant(int subShader, int pass, std::span<const int> materialKeywords) const;
    void Fail(const std::string& message) const;

    std::string _label;
    std::string _name;
    std::vector<SubShader> _subs;
    mutable std::string _error;
};

} // namespace engine
