#pragma once
// The durable key-value preference store: UTF-8 texts keyed by texts, held in memory and written as one
// JSON object to FILE_NAME in the data folder by Save(), atomically (DataFolder).
//
// The file is read on first use, from the data folder set at that moment. A missing, unreadable or corrupt
// file gives an empty store (entries that are not texts are dropped) and stays on disk untouched until the
// next Save() replaces it. Changes reach storage only through Save(); the application saves when it goes to
// the background and when it quits. Main thread only. Layering: engine/platform includes engine/core only.

#include "engine/platform/DataFolder.h"

#include <string>
#include <string_view>

namespace engine {

class PrefStore {
public:
    static constexpr std::string_view FILE_NAME = "prefs.json";

    static bool HasKey(std::string_view key);
    // The stored text, or fallback when the key is absent.
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store if it changed since it was read or last saved. True when storage holds what memory
    // holds (nothing to write counts); false when the write failed, which keeps the changes for a later try.
    // A failure is logged as an error, or handed to the caller in error (then not logged) when given.
    static bool Save(DataFolder::WriteError* error = nullptr);

    // Forgets the store in memory, unsaved changes included; the next use reads the file again (tests, a
    // change of data folder).
    static void Reset();

    // Where the store lives: FILE_NAME in the data folder.
    static std::string FilePath();
};

} // namespace engine
