/*
 * Keeps text pairs in a map that is loaded from disk on first access and written back as one JSON
 * object. The accessors go through S(), which loads the file if no store is held; the changing
 * methods set dirty, and Save writes only when it is set. Reset drops the map, so the next access
 * loads again.
 */
#include "engine/platform/PrefStore.h"

#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

struct Store {
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> values;
    bool dirty = false;
};

std::unique_ptr<Store> s_store; // absent until first use

Store Load() {
    Store s;
    const std::string path = PrefStore::FilePath();
    std::optional<std::string> text = DataFolder::ReadFile(path);
    if (!text) return s;
    // With exceptions off, broken text gives a discarded value, which fails the is_object test
    // below like any other non-object.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        Log::Error("preference store '" + path + "' is unreadable; starting empty");
        return s;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it->is_string()) s.values.emplace(it.key(), it->get<std::string>());
    return s;
}

Store& S() {
    if (!s_store) s_store = std::make_unique<Store>(Load());
    return *s_store;
}

} // namespace

std::string PrefStore::FilePath() {
    return DataFolder::Path(FILE_NAME);
}

bool PrefStore::HasKey(std::string_view key) {
    const Store& s = S();
    return s.values.find(key) != s.values.end();
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) {
    const Store& s = S();
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string(fallback) : it->second;
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(std::string(key), std::string(value));
    } else if (it->second != value) {
        it->second = value;
    } else {
        // An equal value leaves dirty alone, so setting the same text repeatedly causes no write.
        // Changing "a" to "b" and back still leaves it set.
        return;
    }
    s.dirty = true;
}

void PrefStore::DeleteKey(std::string_view key) {
    Store& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void PrefStore::DeleteAll() {
    Store& s = S();
    if (s.values.empty()) return;
    s.values.clear();
    s.dirty = true;
}

bool PrefStore::Save(DataFolder::WriteError* error) {
    Store& s = S();
    if (!s.dirty) return true;
    // Starting from object() makes an emptied store save as {}; a default json value would be
    // null, which Load rejects.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : s.values) doc[k] = v;
    // Invalid UTF-8 in a value is written as U+FFFD rather than failing the whole store.
    const std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    DataFolder::WriteError why;
    if (!DataFolder::WriteFileAtomic(FilePath(), text, &why)) {
        if (error)
            *error = std::move(why);
        else
            Log::Error("cannot save the preference store: " + why.message);
        return false;
    }
    s.dirty = false;
    return true;
}

void PrefStore::Reset() {
    s_store.reset();
}

} // namespace engine
