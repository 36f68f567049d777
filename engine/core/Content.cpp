/*
 * Turns content paths into file paths and reads whole files under a size cap. Every read goes
 * through Resolve, which puts the one shared root in front of relative paths. StaysInside is a
 * separate check on the text of a path alone: ReadText does not call it, so a caller that needs
 * the limit must ask first.
 */
#include "engine/core/Content.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace engine {

namespace {
std::string& RootStorage() {
    // Worked out once, on the first call, even when that call comes from SetRoot, which then
    // overwrites the result.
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
    std::error_code ec;
    auto status = std::filesystem::status(full, ec);
    if (ec || !std::filesystem::exists(status)) {
        if (error) *error = "cannot open '" + full + "': " + (ec ? ec.message() : std::string("not found"));
        return std::nullopt;
    }
    // Tested before the file is opened, because opening a pipe can block and a device may never
    // reach an end.
    if (!std::filesystem::is_regular_file(status)) {
        if (error) *error = "cannot open '" + full + "': not a regular file";
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        if (error)
            *error =
                "cannot read '" + full + "': larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB";
        return std::nullopt;
    };
    // An early refusal that saves reading a large file; if the size cannot be had, the loop below
    // still holds the cap.
    if (auto size = std::filesystem::file_size(full, ec); !ec && size > MAX_FILE_BYTES) return tooLarge();
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open '" + full + "': " + std::strerror(errno);
        return std::nullopt;
    }
    // Read in pieces up to the cap, so that a file that grows while read cannot exhaust memory either.
    std::string text;
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        // The last read is usually short, so only the bytes that arrived are appended; that read
        // also ends the loop.
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_FILE_BYTES) return tooLarge();
    }
    // Reaching the end sets the eof and fail bits but not the bad bit, which marks a real read
    // error.
    if (in.bad()) {
        if (error) *error = "cannot read '" + full + "'";
        return std::nullopt;
    }
    return text;
}

bool Content::StaysInside(const std::string& path, std::string* error) {
    auto leaves = [&](const char* why) {
        if (error) *error = "the path '" + path + "' " + why;
        return false;
    };
    if (path.empty()) return true;
    if (path[0] == '/' || path[0] == '\\') return leaves("leaves the content folder (an absolute path)");
    if (path.find('\0') != std::string::npos) return leaves("holds a NUL character");
    // Resolve takes "./x" from the working folder.
    if (path.rfind("./", 0) == 0) return leaves("leaves the content folder (a path from the working folder)");
    // Resolve reads "content/x" as "x", so the prefix is no folder to climb out of.
    const size_t begin = path.rfind("content/", 0) == 0 ? 8 : 0;
    // Folders below the root so far. "a/../b" goes 1, 0, 1 and passes; "a/../../b" goes 1, 0, -1
    // and is refused at the second "..", even though "b" follows.
    int depth = 0;
    size_t start = begin;
    // Start may equal the size, as after the slash in "a/"; that last part is empty and leaves the
    // depth alone.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0) return leaves("leaves the content folder (through '..')");
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

} // namespace engine
