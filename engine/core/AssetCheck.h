#pragma once
// Checks of asset files without a GPU, for `--check-content`: each module registers a check for the file
// endings it loads (".png", ".shader", ".mat"), and a check is run on files that passed the common one
// (the file exists, is a regular file below the content size cap).
//
//   static const bool s_png = AssetChecks::Register(".png", [](const std::string& path, const std::string&
//   bytes) {
//       return DecodesAsPng(bytes) ? "" : "not a PNG image";
//   });

#include <functional>
#include <string>
#include <vector>

namespace engine {

class AssetChecks {
public:
    // Returns "" when the bytes of the file at path (under content/) are usable, else what is wrong.
    using Checker = std::function<std::string(const std::string& path, const std::string& bytes)>;

    static bool Register(const std::string& ending, Checker check);
    // Whether a check is registered for the file's ending.
    static bool Known(const std::string& path);
    // Reads the file and runs its check; "" when fine, else "<path>: <problem>".
    static std::string Check(const std::string& path);
};

// An asset named by a template field: the file, and where it is named ("level.json: /components/0 (Image):
// field `sprite`").
struct AssetUse {
    std::string path;
    std::string where;
};

} // namespace engine
