/*
 * Turns JSON text into materials and hands a material's values to its shader. Load looks in a
 * cache keyed by the resolved path, reads the file on a miss and passes the text to FromJson,
 * which creates the material and then applies the keys one by one through ReadProperty and
 * EnableKeyword. FromJson gives null only for unusable JSON or a missing or rejected shader path;
 * other problems are reported and the rest of the file still counts. Keywords are kept as ids from
 * PropertyToID, and SetPass passes them with the values to Shader::BindPass.
 */
#include "engine/gfx/Material.h"

#include "engine/core/Content.h"
#include "engine/core/JsonRead.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace engine {

namespace {

// The cache holds a reference of its own, so a material stays loaded until ClearCache even when
// nobody uses it.
std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Material>> c;
    return c;
}

// The values of a draw made after SetPass: identity object matrices until DrawMeshNow moves them.
const PropertySet& IdentityObject() {
    static const PropertySet s = [] {
        PropertySet p;
        p.SetMatrix("_ObjectToWorld", glm::mat4(1.0f));
        p.SetMatrix("_WorldToObject", glm::mat4(1.0f));
        return p;
    }();
    return s;
}

// Reads one entry of "properties"; returns "" or what was wrong.
std::string ReadProperty(Material& m, const std::string& name, const jsonread::Json& v) {
    if (v.is_boolean()) {
        m.SetFloat(name, v.get<bool>() ? 1.0f : 0.0f);
    } else if (v.is_number()) {
        float f = 0.0f;
        if (std::string why = jsonread::ReadFloating(v, f); !why.empty()) return why;
        m.SetFloat(name, f);
    } else if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The first character decides: a string starting with '#' is only ever tried as a colour,
        // never as a texture path.
        if (!s.empty() && s[0] == '#') {
            std::optional<Color> c = Color::ParseHex(s);
            if (!c) return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
            m.SetColor(name, *c);
        } else {
            if (std::string why; !Content::StaysInside(s, &why)) return why;
            std::shared_ptr<Texture2D> t = Texture2D::Load(s);
            if (!t) return "cannot load the texture '" + s + "'";
            m.SetTexture(name, t);
        }
    } else if (v.is_array()) {
        float probe = 0.0f;
        // All elements are checked before anything is set, so one bad element leaves the property
        // as it was; probe only receives the values and is not used.
        if (!std::all_of(v.begin(), v.end(),
                         [&](const jsonread::Json& e) { return jsonread::ReadFloating(e, probe).empty(); }))
            return "expected an array of finite numbers";
        if (v.size() >= 2 && v.size() <= 4) {
            glm::vec4 vec(0.0f);
            for (size_t i = 0; i < v.size(); ++i) vec[static_cast<int>(i)] = v[i].get<float>();
            m.SetVector(name, vec);
        } else if (v.size() == 16) {
            glm::mat4 mat(1.0f);
            // Element i goes to column i / 4, row i % 4: element 6 lands in column 1, row 2, and
            // elements 12 to 14 hold the translation.
            for (int i = 0; i < 16; ++i) mat[i / 4][i % 4] = v[static_cast<size_t>(i)].get<float>();
            m.SetMatrix(name, mat);
        } else {
            return "expected 2 to 4 numbers (a vector) or 16 (a matrix), got " + std::to_string(v.size());
        }
    } else {
        return "expected a number, an array of numbers, a colour or a texture path";
    }
    return "";
}

} // namespace

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {}

std::shared_ptr<Material> Material::FromJson(std::string_view json, const std::string& label) {
    jsonread::Json doc;
    if (std::string why; !jsonread::Parse(json, doc, &why)) {
        // The prefix is 14 characters long and is cut off because the message below says the same
        // in its own words.
        if (why.rfind("invalid JSON: ", 0) == 0) why.erase(0, 14);
        Graphics::ReportError("material " + label + ": not valid JSON: " + why);
        return nullptr;
    }
    auto fail = [&](const std::string& where, const std::string& what) {
        Graphics::ReportError("material " + label + ": " + where + ": " + what);
    };
    if (!doc.is_object()) {
        fail("/", "expected an object");
        return nullptr;
    }
    if (!doc.contains("shader") || !doc["shader"].is_string()) {
        fail("shader", "expected the path of a shader file");
        return nullptr;
    }
    const std::string shaderPath = doc["shader"].get<std::string>();
    if (std::string why; !Content::StaysInside(shaderPath, &why)) {
        fail("shader", why);
        return nullptr;
    }
    // The shader is not tested here; PassCount, FindPass, SetPass and the draw calls each check
    // for null.
    auto m = std::make_shared<Material>(Shader::Load(shaderPath));
    for (const auto& [key, value] : doc.items()) {
        if (key == "shader") continue;
        if (key == "queue") {
            if (std::string why = jsonread::ReadInteger(value, m->renderQueue); !why.empty()) fail(key, why);
        } else if (key == "keywords") {
            if (!value.is_array()) {
                fail(key, "expected an array of keyword names");
                continue;
            }
            for (const auto& k : value) {
                if (k.is_string())
                    m->EnableKeyword(k.get<std::string>());
                else
                    fail(key, "expected a keyword name, got " + k.dump());
            }
        } else if (key == "properties") {
            if (!value.is_object()) {
                fail(key, "expected an object of name: value");
                continue;
            }
            for (const auto& [name, v] : value.items()) {
                // A problem costs only this property: with one bad colour among five entries the
                // other four are still set.
                std::string problem = ReadProperty(*m, name, v);
                if (!problem.empty()) fail("properties/" + name, problem);
            }
        } else {
            fail(key, "unknown key (shader, queue, keywords, properties)");
        }
    }
    return m;
}

std::shared_ptr<Material> Material::Load(const std::string& path) {
    std::string key = Content::Resolve(path);
    auto it = Cache().find(key);
    if (it != Cache().end()) return it->second;
    std::string error;
    std::optional<std::string> text = Content::ReadText(path, &error);
    if (!text) {
        Graphics::ReportError("material " + error);
        return nullptr;
    }
    std::shared_ptr<Material> m = FromJson(*text, path);
    // A failure is not cached, so the next Load reads the file again, for instance after it was
    // corrected.
    if (m) Cache()[key] = m;
    return m;
}

void Material::ClearCache() {
    Cache().clear();
}

void Material::EnableKeyword(std::string_view name) {
    int id = PropertyToID(name);
    // Each id is kept once, however often the keyword is enabled, so the list passed to BindPass
    // has no duplicates.
    if (std::find(_keywords.begin(), _keywords.end(), id) == _keywords.end()) _keywords.push_back(id);
}

void Material::DisableKeyword(std::string_view name) {
    _keywords.erase(std::remove(_keywords.begin(), _keywords.end(), PropertyToID(name)), _keywords.end());
}

bool Material::IsKeywordEnabled(std::string_view name) const {
    return std::find(_keywords.begin(), _keywords.end(), PropertyToID(name)) != _keywords.end();
}

int Material::PassCount() const {
    return _shader ? _shader->PassCount(0) : 0;
}

int Material::FindPass(std::string_view name) const {
    return _shader ? _shader->FindPass(name, 0) : -1;
}

bool Material::SetPass(int pass) const {
    if (!_shader) return false;
    PropertySources src;
    src.material = this;
    // The static set outlives this call, so the pointer stays valid after SetPass returns.
    src.draw = &IdentityObject();
    return _shader->BindPass(0, pass, src, _keywords);
}

} // namespace engine
