/*
 * Lists shader files and asks for their keyword variants before anything draws with them.
 * FromFolder gathers the paths on the CPU; WarmUp then loads each file and requests a program for
 * each variant of each pass, which needs a current GL context.
 */
#include "engine/gfx/ShaderWarmUp.h"

#include "engine/core/Content.h"
#include "engine/gfx/Shader.h"

#include <algorithm>
#include <filesystem>

namespace engine {

ShaderVariantCollection ShaderVariantCollection::FromFolder(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    ShaderVariantCollection c;
    const fs::path root = Content::Resolve(dir);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        if (error) *error = "shader folder '" + dir + "' does not exist";
        return c;
    }
    // The stored path is dir joined with the part below root, the same form Shader::Load is given
    // for paths passed to Add.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".shader")
            c._paths.push_back((fs::path(dir) / fs::relative(it->path(), root)).generic_string());
    if (ec && error) *error = "cannot read shader folder '" + dir + "': " + ec.message();
    // Directory iteration has no defined order, so sorting makes the warm-up order repeatable.
    std::sort(c._paths.begin(), c._paths.end());
    return c;
}

int ShaderVariantCollection::WarmUp() {
    int asked = 0;
    std::vector<int> on;
    for (const std::string& path : _paths) {
        std::shared_ptr<Shader> s = Shader::Load(path);
        for (int sub = 0; sub < s->SubShaderCount(); ++sub) {
            for (int pass = 0; pass < s->PassCount(sub); ++pass) {
                std::vector<int> ids;
                for (const std::string& k : s->PassKeywords(pass, sub))
                    ids.push_back(Shader::PropertyToID(k));
                const int n = static_cast<int>(ids.size());
                const bool combine = n <= MAX_COMBINED_KEYWORDS;
                const uint32_t count = combine ? 1u << n : static_cast<uint32_t>(n) + 1;
                // When combining, the bits of v pick the keywords: with 3 keywords, v = 5 turns on
                // the first and third, and count is 8. Otherwise v = 0 is the variant with none on
                // and v = i + 1 turns on keyword i alone, so 12 keywords give 13 variants.
                for (uint32_t v = 0; v < count; ++v) {
                    on.clear();
                    for (int i = 0; i < n; ++i)
                        if (combine ? (v >> i) & 1u : v == static_cast<uint32_t>(i) + 1) on.push_back(ids[i]);
                    s->Program(sub, pass, on);
                    ++asked;
                }
            }
        }
    }
    _warmedUp = true;
    return asked;
}

} // namespace engine
