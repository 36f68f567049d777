#pragma once
// Shader warm-up: compiling shader variants ahead of their first draw, so that no later frame stalls on the
// GL compiler. A collection names shader files (every .shader file under a content folder, or added one by
// one); WarmUp compiles every pass of every sub-shader in every combination of the keywords the pass
// declares. Variants that do not compile report through Graphics's error handler, as they would when drawn.
//
// A keyword that is on globally while warming up is on in every variant asked for, so combinations with it
// off are compiled when first drawn. Needs a current GL context. Layering: engine/core and engine/gfx.

#include <string>
#include <vector>

namespace engine {

class ShaderVariantCollection {
public:
    // Passes with more keywords than this warm up only their single-keyword variants (2^n grows fast).
    static constexpr int MAX_COMBINED_KEYWORDS = 10;

    // Every .shader file under dir (a folder under content/, or absolute), in path order. A folder that
    // cannot be read gives an empty collection and the reason in error.
    static ShaderVariantCollection FromFolder(const std::string& dir, std::string* error = nullptr);

    // A shader file under content/.
    void Add(std::string shaderPath) { _paths.push_back(std::move(shaderPath)); }
    const std::vector<std::string>& ShaderPaths() const { return _paths; }

    // Loads and compiles everything in the collection; returns the number of variants asked for (a
    // shader that does not parse has none). Calling it again costs only cache look-ups.
    int WarmUp();
    bool IsWarmedUp() const { return _warmedUp; }

private:
    std::vector<std::string> _paths;
    bool _warmedUp = false;
};

} // namespace engine
