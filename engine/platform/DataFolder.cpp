/*
 * Builds paths in the data folder, reads whole files and replaces files so that a reader finds
 * either the old or the new content. WriteFileAtomic fills a temporary file beside the target,
 * syncs it and renames it over the target, in that order. RemoveStaleTemps deletes temporaries
 * left by interrupted writes; it must not run during a write in that folder, whose temporary it
 * would also take.
 */
#include "engine/platform/DataFolder.h"

#include "engine/platform/Application.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Call this straight after the failure: a later close or unlink can change errno.
DataFolder::WriteError Reason(const char* what, const std::string& path) {
    const std::string cause = std::strerror(errno);
    return {std::string(what) + " '" + path + "': " + cause, cause};
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // write may take only part of the data: if 4 of 10 bytes go, the next round starts at the
        // fifth with 6 left. EINTR means a signal came first, so the call is repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse to sync a folder; the data is safe either way.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string DataFolder::Path(std::string_view fileName) {
    const std::string& dir = Application::DataDir();
    if (dir.empty()) return std::string(fileName);
    std::string p = dir;
    // "/data" and "/data/" both give "/data/save".
    if (p.back() != '/') p += '/';
    p += fileName;
    return p;
}

std::optional<std::string> DataFolder::ReadFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // Inserting an empty file sets failbit on s, which is not tested, so it reads as an empty
    // string and not as nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

bool DataFolder::WriteFileAtomic(const std::string& path, std::string_view data, WriteError* error) {
    auto fail = [error](WriteError why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (path.empty()) return fail({"no file name", "no file name"});
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return fail({"cannot create folder '" + folder.string() + "': " + ec.message(), ec.message()});
    }

    // The same folder means the same file system, which rename requires. O_TRUNC below clears a
    // leftover of the same name.
    const std::string tmp = path + std::string(TEMP_SUFFIX);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(Reason("cannot create", tmp));
    // Syncing before the rename keeps a crash from leaving the final name on content that never
    // reached the disk.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        WriteError why = Reason("cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::close(fd) != 0) {
        WriteError why = Reason("cannot close", tmp);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        WriteError why = Reason("cannot replace", path);
        ::unlink(tmp.c_str());
        return fail(why);
    }
    SyncFolder(folder);
    return true;
}

int DataFolder::RemoveStaleTemps() {
    const std::string& dir = Application::DataDir();
    // Without a data folder nothing is searched, least of all the current folder.
    if (dir.empty()) return 0;
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    // Links are not followed: only names inside the folder go, never what a link points at.
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != TEMP_SUFFIX) continue;
        // Kept apart from ec, which ends the loop: one entry that cannot be examined or removed is
        // passed over.
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
        if (fs::remove(p, sec)) ++removed;
    }
    return removed;
}

} // namespace engine
