#pragma once
// Materials: a shader with the values and keywords to draw it with, and the queue it draws in.
// Per-renderer overrides live in a MaterialPropertyBlock (ShaderProperties.h), not in a material copy.
//
// Material files (.mat, JSON with comments) under content/:
//   {"shader": "shaders/Ground.shader", "queue": 2000, "keywords": ["GND_FOR_EDITOR"],
//    "properties": {"_Scale": 0.5, "_Offset": [0, 1, 0, 0], "_Tint": "#FF8800",
//                   "_MainTex": "textures/matcap/clay.png"}}
// A number is a float, an array of 2 to 4 numbers a vector (missing components 0), 16 numbers a matrix
// (column by column), a "#RRGGBB" or "#RRGGBBAA" string a colour, any other string a PNG texture path.

#include "engine/gfx/ShaderProperties.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shader;

class Material : public PropertySet {
public:
    static constexpr int QUEUE_GEOMETRY = 2000;
    // From this queue on, renderers draw back to front (farthest first), for blending.
    static constexpr int QUEUE_TRANSPARENT = 3000;

    explicit Material(std::shared_ptr<Shader> shader);
    // A copy has the same shader and its own values.
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    // The material file at path, shared: read on first use. Null when the file cannot be used; every
    // problem goes to Graphics's error handler with the file and the key.
    static std::shared_ptr<Material> Load(const std::string& path);
    // The same from JSON text; label names it in errors.
    static std::shared_ptr<Material> FromJson(std::string_view json, const std::string& label);
    static void ClearCache();

    const std::shared_ptr<Shader>& GetShader() const { return _shader; }
    void SetShader(std::shared_ptr<Shader> shader) { _shader = std::move(shader); }

    // Lower queues draw first; renderers of one queue draw in the order they were enabled.
    int renderQueue = QUEUE_GEOMETRY;

    void EnableKeyword(std::string_view name);
    void DisableKeyword(std::string_view name);
    bool IsKeywordEnabled(std::string_view name) const;
    // Ids (PropertyToID) of the keywords this material turns on, besides the global ones.
    const std::vector<int>& Keywords() const { return _keywords; }

    // Passes of the shader's first sub-shader.
    int PassCount() const;
    int FindPass(std::string_view name) const;
    // Makes that pass current with this material's values and the globals, for Graphics::DrawMeshNow.
    // False when it cannot draw (no shader, a broken pass).
    bool SetPass(int pass) const;

private:
    std::shared_ptr<Shader> _shader;
    std::vector<int> _keywords;
};

} // namespace engine
