#pragma once
// Shipped content: the folder that holds templates, scenes, shaders and other authored data, and whole-file
// reads from it. Paths given to the engine are relative to this folder ("levels/level-001.json").

#include <optional>
#include <string>

namespace engine {

class Content {
public:
    // The content folder: set by the application at start; by default the one next to the executable, else
    // the source tree's.
    static const std::string& Root();
    static void SetRoot(std::string dir);
    // Absolute paths and paths starting with "./" are used as they are.
    static std::string Resolve(const std::string& path);
    // Reads a whole file; on failure returns nothing and says why in error. Only regular files of at most
    // MAX_FILE_BYTES are read (a path naming a device or a folder is an error, not an endless read).
    static std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
    static constexpr size_t MAX_FILE_BYTES = 16u << 20; // content files are kilobytes; images a few MiB

    // Whether a path written inside content stays below its root (the content folder, or the folder of a
    // file given on the command line): relative, and no ".." that climbs above the root. When not, says so
    // in error ("the path '/etc/hostname' leaves the content folder").
    static bool StaysInside(const std::string& path, std::string* error = nullptr);
};

} // namespace engine
