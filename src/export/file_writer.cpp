// Writing an encoded file so that a failure never leaves a partial file behind.
#include <bitloom/export.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace bitloom {
namespace {

[[noreturn]] void RaiseOpeningFailed(const std::string& path, int error) {
    // std::system_category's text is the strerror text, without strerror's shared buffer, so
    // several converter workers can fail at once.
    throw ImageError(kErrorFileAccess,
                     "Opening " + path + " failed: " + std::system_category().message(error));
}

// Writes all bytes, going on after a short write or an interruption. Returns 0 or errno.
int WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A regular file that takes nothing is full; a device says so with ENOSPC itself.
        if (written == 0) return ENOSPC;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The process's umask, read without changing it: setting it to 0 and back would let a file
// created meanwhile by another thread get the wrong permissions.
std::optional<mode_t> UmaskFromProc() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

mode_t CurrentUmask() {
    if (const auto mask = UmaskFromProc()) return *mask;
    // Without /proc, ask once, before any writer runs in parallel with it.
    static const mode_t once = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
    }();
    return once;
}

// The permission bits a new file gets from open(): rw for all, less the process's umask.
mode_t DefaultFileMode() { return 0666 & ~CurrentUmask(); }

// Devices and pipes cannot be replaced by renaming; they take the bytes in place.
void WriteInPlace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) RaiseOpeningFailed(path, errno);
    const int writeError = WriteAll(fd, bytes);
    const int closeResult = close(fd);
    const int closeError = errno;
    if (writeError != 0) RaiseOpeningFailed(path, writeError);
    if (closeResult != 0) RaiseOpeningFailed(path, closeError);
}

// Makes sure the rename itself is on disk. The picture is complete under its name by now,
// so a folder that cannot be synced (some file systems refuse) is no reason to fail.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes into a new temporary file in the target's folder and renames it over the target,
// so the target is either the old file or the complete new one. `reportedPath` is the name
// the user chose, used in the error text.
void WriteThroughTemporary(const std::string& target, mode_t mode, const std::string& reportedPath,
                           const std::vector<std::uint8_t>& bytes) {
    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/.bitloom-save-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) RaiseOpeningFailed(reportedPath, errno);

    int error = WriteAll(fd, bytes);
    // mkostemp makes the file private; give it the mode a plain new file, or the file it
    // replaces, would have. A file system that keeps no modes may refuse; that is harmless.
    if (error == 0) fchmod(fd, mode);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        RaiseOpeningFailed(reportedPath, error);
    }
    SyncFolder(folder);
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path.empty()) RaiseOpeningFailed(path, ENOENT);

    // A symbolic link to a file is followed: the file it points to is replaced and the
    // link stays. A link to nothing is replaced by the new file.
    std::string target = path;
    struct stat status {};
    bool exists = lstat(path.c_str(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
            exists = stat(target.c_str(), &status) == 0;
        }
    }

    if (exists && S_ISDIR(status.st_mode)) RaiseOpeningFailed(path, EISDIR);
    if (exists && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        WriteInPlace(path, bytes);
        return;
    }
    // A file its owner protected from writing stays protected, as it would when written
    // in place.
    if (exists && S_ISREG(status.st_mode) && access(target.c_str(), W_OK) != 0) {
        RaiseOpeningFailed(path, errno);
    }
    // A file being replaced keeps its permissions.
    const mode_t mode =
        exists && S_ISREG(status.st_mode) ? status.st_mode & 07777 : DefaultFileMode();
    WriteThroughTemporary(target, mode, path, bytes);
}

}  // namespace bitloom
