// CPU checks of the graphics assets for `--check-content`: images decode, shader files parse, compute files
// hold kernels, materials name a shader that parses and only values they can set. Compiling needs a GPU; the
// GPU tests compile every shipped shader.

#include "engine/core/AssetCheck.h"
#include "engine/core/Content.h"
#include "engine/core/JsonRead.h"
#include "engine/gfx/ShaderSource.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Color.h"

#include <string_view>
#include <vector>

namespace engine {

namespace {

// Decoded as the game decodes it (a second read of the file; images are small).
std::string CheckImage(const std::string& path, const std::string&) {
    // CheckImage, like the other checks here, returns an empty string when the file is fine and
    // otherwise the problem as text. The decoded pixels and size are thrown away.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (Texture2D::DecodeFile(path, rgba, w, h, error)) return "";
    // DecodeFile's message starts with the path, which the caller adds.
    if (error.rfind(path + ": ", 0) == 0) error.erase(0, path.size() + 2);
    return error;
}

std::string CheckShader(const std::string& path, const std::string& text) {
    std::string error;
    auto src = ShaderSource::Parse(text, path, &error);
    if (!src) return error;
    // A file can parse without error and still define nothing to draw with, so an empty list is
    // reported separately.
    if (src->subShaders.empty()) return "the file has no passes";
    return "";
}

std::string CheckCompute(const std::string&, const std::string& text) {
    size_t at = 0;
    // A match counts only at the start of the text or right after a newline, so "x // kernel Blur"
    // in the middle of a line is passed over. Stepping at forward after a rejected match is what
    // ends the loop; without it find would return the same offset forever.
    while ((at = text.find("// kernel ", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') return "";
        ++at;
    }
    return "the file has no kernels (each begins with a '// kernel NAME' line)";
}

// The JSON type of the value picks the rule. Booleans pass as they are, and numbers pass if
// ReadFloating accepts them; the float it fills in is not used.
std::string CheckMaterialProperty(const jsonread::Json& v) {
    if (v.is_boolean()) return "";
    if (v.is_number()) {
        float f = 0;
        return jsonread::ReadFloating(v, f);
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // A leading # makes the string a colour. Every other string, the empty one included, is
        // taken as a texture path and goes to the check for that asset.
        if (!s.empty() && s[0] == '#')
            return Color::ParseHex(s) ? ""
                                      : "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
        std::string problem = AssetChecks::Check(s);
        return problem.empty() ? "" : "the texture " + problem;
    }
    if (v.is_array()) {
        // Lengths 2, 3, 4 and 16 pass; 1, 5 and 9 do not. The first element that is not a usable
        // number ends the check below.
        if (v.size() < 2 || (v.size() > 4 && v.size() != 16))
            return "expected 2 to 4 numbers (a vector) or 16 (a matrix), got " + std::to_string(v.size());
        for (const auto& e : v) {
            float f = 0;
            if (std::string m = jsonread::ReadFloating(e, f); !m.empty()) return m;
        }
        return "";
    }
    return "expected a number, an array of numbers, a colour or a texture path";
}

std::string CheckMaterial(const std::string&, const std::string& text) {
    jsonread::Json doc;
    std::string error;
    if (!jsonread::Parse(text, doc, &error)) return error;
    if (!doc.is_object()) return "/: expected an object";
    auto shader = doc.find("shader");
    // Problems up to this point end the check at once; from here on they are gathered, so one run
    // reports everything wrong with the material.
    if (shader == doc.end() || !shader->is_string()) return "shader: expected the path of a shader file";
    std::string problems;
    // Two problems come out as "queue: ...; properties/_Tint: ...", with the separator only
    // between entries.
    auto add = [&](const std::string& where, const std::string& what) {
        problems += (problems.empty() ? "" : "; ") + where + ": " + what;
    };
    if (std::string p = AssetChecks::Check(shader->get<std::string>()); !p.empty()) add("shader", p);
    // Walking every key, instead of looking up the known ones, is what lets a misspelt key be
    // reported.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "shader") continue;
        if (key == "queue") {
            int q = 0;
            if (std::string m = jsonread::ReadInteger(*it, q); !m.empty()) add(key, m);
        } else if (key == "keywords") {
            if (!it->is_array()) {
                add(key, "expected an array of keyword names");
                continue;
            }
            for (const auto& k : *it)
                if (!k.is_string()) add(key, "expected a keyword name, got " + jsonread::TypeName(k));
        } else if (key == "properties") {
            if (!it->is_object()) {
                add(key, "expected an object of name: value");
                continue;
            }
            for (auto p = it->begin(); p != it->end(); ++p)
                if (std::string m = CheckMaterialProperty(*p); !m.empty()) add("properties/" + p.key(), m);
        } else {
            add(key, "unknown key (shader, queue, keywords, properties)");
        }
    }
    return problems;
}

// Runs during static initialisation. The && chain stops at the first Register that returns false,
// and the extensions after it are then not registered.
const bool s_registered =
    AssetChecks::Register(".png", CheckImage) && AssetChecks::Register(".shader", CheckShader) &&
    AssetChecks::Register(".compute", CheckCompute) && AssetChecks::Register(".mat", CheckMaterial);

} // namespace

} // namespace engine
