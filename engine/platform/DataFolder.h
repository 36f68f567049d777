#pragma once
// The persistent data folder (Application::DataDir()): whole-file reads, and writes that are atomic.
//
// An atomic write goes to "<file>.tmp" beside the target, is flushed and synced to storage, then renamed
// over the target (and the folder synced), so that a crash or a kill leaves either the old copy or the new
// one, never half of one. A ".tmp" left behind by a killed write is never read; the next write replaces it,
// and RemoveStaleTemps() clears them all at start.
// POSIX file calls (Linux, Android, iOS). Layering: engine/platform includes engine/core only; no SDL.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
public:
    static constexpr std::string_view TEMP_SUFFIX = ".tmp";

    // The full path of a file in the data folder; the bare name (the working folder) when no folder is set.
    static std::string Path(std::string_view fileName);

    // The whole content of a file; nothing when it does not exist, is not a regular file or cannot be read.
    static std::optional<std::string> ReadFile(const std::string& path);

    // Why a write failed: a sentence naming the file, and the system's short cause ("No space left on
    // device") for machine-readable reports.
    struct WriteError {
        std::string message;
        std::string cause;
    };

    // Replaces the file with data atomically, creating missing folders on the way. On failure returns false,
    // says why in error and leaves any previous copy as it was.
    static bool WriteFileAtomic(const std::string& path, std::string_view data, WriteError* error = nullptr);

    // Removes every "<file>.tmp" a killed write left in the data folder and its subfolders (regular files
    // and links only). Returns how many went. Nothing happens when no folder is set.
    static int RemoveStaleTemps();
};

} // namespace engine
