/*
 * Maps file endings to check functions and runs the matching one on a file's bytes. Registration
 * can happen during static initialisation, because the table is built on first use. Failures come
 * back as text, and an ending without a check passes once the file is readable.
 */
#include "engine/core/AssetCheck.h"

#include "engine/core/Content.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, AssetChecks::Checker>& Table() {
    static std::map<std::string, AssetChecks::Checker> table;
    return table;
}

// Endings are tried in the map's sorted order and the first match wins.
const AssetChecks::Checker* Find(const std::string& path) {
    for (auto& [ending, check] : Table())
        if (path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            return &check;
    return nullptr;
}
} // namespace

bool AssetChecks::Register(const std::string& ending, Checker check) {
    Table()[ending] = std::move(check);
    return true;
}

bool AssetChecks::Known(const std::string& path) {
    return Find(path) != nullptr;
}

std::string AssetChecks::Check(const std::string& path) {
    std::string why;
    if (!Content::StaysInside(path, &why)) return path + ": " + why;
    auto bytes = Content::ReadText(path, &why);
    if (!bytes) return path + ": " + why;
    const Checker* check = Find(path);
    if (!check) return "";
    std::string problem;
    try {
        problem = (*check)(path, *bytes);
    } catch (const std::exception& e) {
        problem = std::string("cannot be checked: ") + e.what();
    }
    if (problem.empty()) return "";
    // A checker may already have prefixed the path, so it is not added twice.
    return problem.rfind(path + ":", 0) == 0 ? problem : path + ": " + problem;
}

} // namespace engine
