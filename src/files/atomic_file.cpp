// Replacing a file through a temporary file in its folder and a rename.
#include <bitloom/atomic_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace bitloom::files {
namespace {

std::error_code SystemError(int error) { return {error, std::system_category()}; }

// Writes all bytes, going on after a short write or an interruption. Returns 0 or errno.
int WriteAll(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A regular file that takes nothing is full; a device says so with ENOSPC itself.
        if (written == 0) return ENOSPC;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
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

mode_t NewFileMode(const AtomicWriteOptions& options) {
    if (options.newFileMode) return static_cast<mode_t>(*options.newFileMode & 07777);
    return static_cast<mode_t>(UsualNewFileMode());
}

// Devices and pipes cannot be replaced by renaming; they take the bytes in place.
int WriteInPlace(const std::string& path, std::span<const std::byte> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return errno;
    const int writeError = WriteAll(fd, bytes);
    const int closeResult = close(fd);
    const int closeError = errno;
    if (writeError != 0) return writeError;
    return closeResult != 0 ? closeError : 0;
}

// Makes sure the rename itself is on disk. The content is complete under its name by now,
// so a folder that cannot be synced (some file systems refuse) is no reason to fail.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes into a new temporary file in the target's folder and renames it over the target,
// so the target is either the old file or the complete new one.
int WriteThroughTemporary(const std::string& target, mode_t mode, bool syncToDisk,
                          std::span<const std::byte> bytes) {
    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/.bitloom-save-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;

    int error = WriteAll(fd, bytes);
    // mkostemp makes the file private; give it the mode a new file, or the file it
    // replaces, should have. A file system that keeps no modes may refuse; that is harmless.
    if (error == 0) fchmod(fd, mode);
    if (error == 0 && syncToDisk && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    if (syncToDisk) SyncFolder(folder);
    return 0;
}

int Write(const std::string& path, std::span<const std::byte> bytes,
          const AtomicWriteOptions& options) {
    if (path.empty()) return ENOENT;

    std::string target = path;
    struct stat status {};
    bool exists = lstat(path.c_str(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                                   &std::free);
        // A link to nothing stays unresolved and is replaced by the new file.
        if (resolved) {
            target = resolved.get();
            exists = stat(target.c_str(), &status) == 0;
        }
    }

    if (exists && S_ISDIR(status.st_mode)) return EISDIR;
    if (exists && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        return WriteInPlace(path, bytes);
    }
    // A file its owner protected from writing stays protected, as it would when written
    // in place.
    if (exists && S_ISREG(status.st_mode) && access(target.c_str(), W_OK) != 0) return errno;
    const mode_t mode =
        exists && S_ISREG(status.st_mode) ? status.st_mode & 07777 : NewFileMode(options);
    return WriteThroughTemporary(target, mode, options.syncToDisk, bytes);
}

}  // namespace

unsigned UsualNewFileMode() { return 0666 & ~CurrentUmask(); }

std::error_code WriteAtomically(const std::string& path, std::span<const std::byte> bytes,
                                const AtomicWriteOptions& options) {
    if (const int error = Write(path, bytes, options); error != 0) return SystemError(error);
    return {};
}

}  // namespace bitloom::files
