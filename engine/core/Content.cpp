#include "engine/core/Content.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::string& RootStorage() {
    static std::string root = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            auto beside = exe.parent_path() / "content";
            if (std::filesystem::is_directory(beside, ec)) return beside.string();
        }
        return std::string(DRIPDALE_SOURCE_CONTENT_DIR);
    }();
    return root;
}
} // namespace

const std::string& Content::Root() {
    return RootStorage();
}
void Content::SetRoot(std::string dir) {
    RootStorage() = std::move(dir);
}

std::string Content::Resolve(const std::string& path) {
    if (path.empty()) return Root();
    if (path[0] == '/' || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) return path;
    // "content/scenes/x.json" names the same file as "scenes/x.json".
    if (path.rfind("content/", 0) == 0) return Root() + "/" + path.substr(8);
    return Root() + "/" + path;
}

std::optional<std::string> Content::ReadText(const std::string& path, std::string* error) {
    std::string full = Resolve(path);
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open '" + full + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "cannot read '" + full + "'";
        return std::nullopt;
    }
    return ss.str();
}

} // namespace engine
