// Replacing a file on POSIX systems: an unnamed file (O_TMPFILE) linked in when whole, or a
// temporary file in the target's folder renamed over it.
#include "atomic_file_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

namespace bitloom::files {
namespace {

std::error_code SystemError(int error) {
    return {error, std::system_category()};
}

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
    return static_cast<mode_t>(0666 & ~CurrentUmask());
}

// Values above any errno for the writer's own failures, while they travel as ints.
constexpr int kNoReader = 100000 + int(WriteError::NoReader);
constexpr int kReaderStalled = 100000 + int(WriteError::ReaderStalled);
constexpr int kNotARegularFile = 100000 + int(WriteError::NotARegularFile);

// Writes all bytes to a descriptor opened without blocking, waiting for room while the
// other end takes bytes, but never for ever.
int WriteAllWithoutBlocking(int fd, std::span<const std::byte> bytes,
                            std::chrono::milliseconds patience) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written == 0) return ENOSPC;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        pollfd room{fd, POLLOUT, 0};
        const int ready = poll(&room, 1, int(patience.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return kReaderStalled;
        if (room.revents & (POLLERR | POLLHUP)) return EPIPE;
    }
    return 0;
}

// Devices and pipes cannot be replaced by renaming; they take the bytes in place. Opened
// without blocking, so a pipe nobody reads cannot hold the program.
int WriteInPlace(const std::string& path, std::span<const std::byte> bytes,
                 std::chrono::milliseconds patience) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        struct stat status {};
        // A pipe without a reader cannot be opened for writing without blocking.
        if (errno == ENXIO && stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
            return kNoReader;
        return errno;
    }
    const int writeError = WriteAllWithoutBlocking(fd, bytes, patience);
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

// For FillNewFile: the file was made with the mode it should have.
constexpr mode_t kModeAsMade = ~mode_t{0};

// Fills a new file with the bytes, gives it its mode unless that is kModeAsMade and, when
// asked, syncs it. Returns 0 or errno.
int FillNewFile(int fd, mode_t mode, bool syncToDisk, std::span<const std::byte> bytes) {
    int error = WriteAll(fd, bytes);
    // A file made private gets the mode a new file, or the file it replaces, should have. A
    // file system that keeps no modes may refuse; that is harmless.
    if (error == 0 && mode != kModeAsMade) fchmod(fd, mode);
    if (error == 0 && syncToDisk && fsync(fd) != 0) error = errno;
    return error;
}

// A name for a temporary file in folder that nothing has yet, at the time of asking.
std::string TemporaryName(const std::string& folder) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = folder + "/.bitloom-save-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Gives the unnamed file fd the name `name`, which must be free; false with errno when it
// cannot.
bool LinkOpenFile(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Links the unnamed file fd in under a temporary name and renames it over target, which is
// there. Returns 0 or errno.
int LinkOver(int fd, const std::string& folder, const std::string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = TemporaryName(folder);
        if (!LinkOpenFile(fd, temporary)) {
            if (errno == EEXIST) continue;
            return errno;
        }
        if (rename(temporary.c_str(), target.c_str()) == 0) return 0;
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return EEXIST;
}

// Gives the unnamed file fd the target's name. Nothing there: linked in straight, so the file
// never has another name. Something there: linked in over it. Returns 0, errno, or -1 when
// this system cannot link an unnamed file in.
int LinkIn(int fd, const std::string& folder, const std::string& target) {
    if (LinkOpenFile(fd, target)) return 0;
    if (errno != EEXIST) return access("/proc/self/fd", X_OK) == 0 ? errno : -1;
    return LinkOver(fd, folder, target);
}

// Writes into a new file without a name in the target's folder and links it in. Returns 0,
// errno, or -1 when the file system cannot make such a file.
int WriteUnnamed(const std::string& target, mode_t mode, bool syncToDisk,
                 std::span<const std::byte> bytes) {
    const std::string folder = FolderOf(target);
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Older kernels and some file systems do not know unnamed files.
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : errno;
    }
    int error = FillNewFile(fd, mode, syncToDisk, bytes);
    if (error == 0) error = LinkIn(fd, folder, target);
    close(fd);
    if (error == 0 && syncToDisk) SyncFolder(folder);
    return error;
}

// Writes into a new temporary file in the target's folder and renames it over the target,
// so the target is either the old file or the complete new one.
int WriteThroughTemporary(const std::string& target, mode_t mode, bool syncToDisk,
                          std::span<const std::byte> bytes) {
    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/.bitloom-save-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;

    int error = FillNewFile(fd, mode, syncToDisk, bytes);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    if (syncToDisk) SyncFolder(folder);
    return 0;
}

int WriteNewFile(const std::string& target, mode_t mode, bool syncToDisk,
                 std::span<const std::byte> bytes) {
    const int unnamed = WriteUnnamed(target, mode, syncToDisk, bytes);
    if (unnamed != -1) return unnamed;
    return WriteThroughTemporary(target, mode, syncToDisk, bytes);
}

// What is at a path already, and so where and how new bytes for it go.
struct Destination {
    int error = 0;         // the write is refused with this
    bool inPlace = false;  // a device or pipe, which takes the bytes itself
    std::string target;    // the name the new file gets
    // The permission bits of the file being replaced, for the new one; none for a new file.
    std::optional<mode_t> keptMode;
};

Destination Look(const std::string& path, const AtomicWriteOptions& options) {
    Destination destination{0, false, path, std::nullopt};
    struct stat status {};
    bool exists = lstat(path.c_str(), &status) == 0;
    bool isLink = exists && S_ISLNK(status.st_mode);
    if (isLink && options.links == AtomicWriteOptions::Links::WriteThrough) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                                   &std::free);
        // A link to nothing stays unresolved and is replaced by the new file.
        if (resolved) {
            destination.target = resolved.get();
            exists = stat(destination.target.c_str(), &status) == 0;
            isLink = false;
        }
    }
    // From here a link is one to be replaced, never followed.
    if (isLink) return destination;

    if (exists && S_ISDIR(status.st_mode)) {
        destination.error = EISDIR;
    } else if (exists && !S_ISREG(status.st_mode)) {
        if (options.specialFiles == AtomicWriteOptions::SpecialFiles::Refuse) {
            destination.error = kNotARegularFile;
        } else {
            destination.inPlace = true;
        }
    } else if (exists && access(destination.target.c_str(), W_OK) != 0) {
        // A file its owner protected from writing stays protected, as it would when written
        // in place.
        destination.error = errno;
    } else if (exists) {
        destination.keptMode = status.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
    }
    return destination;
}

// The replaced file's mode, or a new file's when nothing, or a link, is replaced.
mode_t ModeFor(const Destination& destination, const AtomicWriteOptions& options) {
    return destination.keptMode ? *destination.keptMode : NewFileMode(options);
}

// Looks at what is at the path first, then writes.
int WriteLookingFirst(const std::string& path, std::span<const std::byte> bytes,
                      const AtomicWriteOptions& options) {
    const Destination destination = Look(path, options);
    if (destination.error != 0) return destination.error;
    if (destination.inPlace) return WriteInPlace(destination.target, bytes, options.readerPatience);
    return WriteNewFile(destination.target, ModeFor(destination, options), options.syncToDisk,
                        bytes);
}

// Writes into a new unnamed file in the path's folder, then links it in under the path. Nearly
// always nothing is there yet, and the link's success is all the looking that takes; a new
// file without an asked mode is made with the mode open() gives it, so it needs no change.
// When something is there, it is looked at as WriteLookingFirst would, and the file already
// written replaces it where it may. Returns 0, errno, or -1 when the write is best made by
// WriteLookingFirst: the file system makes no unnamed files, a step failed (looking first
// gives the failure that matters most), or the file goes somewhere else.
int WriteLinkingFirst(const std::string& path, std::span<const std::byte> bytes,
                      const AtomicWriteOptions& options) {
    const std::string folder = FolderOf(path);
    const int fd =
        open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, options.newFileMode ? 0600 : 0666);
    if (fd < 0) return -1;
    int result = -1;
    const mode_t madeMode = options.newFileMode ? NewFileMode(options) : kModeAsMade;
    if (FillNewFile(fd, madeMode, options.syncToDisk, bytes) == 0) {
        if (LinkOpenFile(fd, path)) {
            result = 0;
        } else if (errno == EEXIST) {
            const Destination destination = Look(path, options);
            if (destination.error != 0) {
                result = destination.error;
            } else if (!destination.inPlace && destination.target == path) {
                result = FillNewFile(fd, ModeFor(destination, options), options.syncToDisk, {});
                if (result == 0) result = LinkOver(fd, folder, path);
            }
        }
    }
    close(fd);
    if (result == 0 && options.syncToDisk) SyncFolder(folder);
    return result;
}

int Write(const std::string& path, std::span<const std::byte> bytes,
          const AtomicWriteOptions& options) {
    if (path.empty()) return ENOENT;
    const int linked = WriteLinkingFirst(path, bytes, options);
    return linked != -1 ? linked : WriteLookingFirst(path, bytes, options);
}

}  // namespace

namespace detail {

std::error_code WriteFile(const std::filesystem::path& path, std::span<const std::byte> bytes,
                          const AtomicWriteOptions& options) {
    const int error = Write(path.native(), bytes, options);
    if (error == 0) return {};
    if (error > 100000) return WriteError(error - 100000);
    return SystemError(error);
}

}  // namespace detail
}  // namespace bitloom::files
