// The converter's folders on POSIX systems.
#include "folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace bitloom::cli {
namespace {

// The kind of a folder entry, from a look at the entry itself.
FolderEntry LookAtEntry(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return {{}, false, "Cannot read: " + std::generic_category().message(errno)};
    return {{}, S_ISDIR(status.st_mode), {}};
}

}  // namespace

FolderReading ReadFolder(const std::filesystem::path& folder, const std::string& entryPrefix,
                         const std::function<void(FolderEntry&&)>& take) {
    DIR* const stream = opendir(folder.c_str());
    if (!stream) return {errno, 0};
    // Most file systems tell each entry's kind as the folder is read. An entry is looked at
    // itself only where they do not, or where that look would fail and the failure is to be
    // reported: until a look inside this folder has worked (a folder that may be read but not
    // entered fails every look), and where the entry's path is too long for the system.
    bool entered = false;
    FolderReading reading;
    while (true) {
        errno = 0;
        const dirent* entry = readdir(stream);
        if (!entry) {
            reading.readError = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Links to folders are not followed, so a link loop cannot make the walk endless.
        FolderEntry kind{{}, entry->d_type == DT_DIR, {}};
        const bool kindKnown = entry->d_type != DT_UNKNOWN;
        const std::size_t pathLength = entryPrefix.size() + name.size();
        if (!kindKnown || !entered || pathLength >= PATH_MAX) {
            kind = LookAtEntry(entryPrefix + name);
            entered = entered || kind.error.empty();
        }
        kind.name = std::move(name);
        take(std::move(kind));
    }
    closedir(stream);
    return reading;
}

std::optional<FolderIdentity> IdentityOfFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    return FolderIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

int MakeFolder(const std::filesystem::path& folder) {
    return mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
}

int CanMakeFilesIn(const std::filesystem::path& folder) {
    // A file without a name, which goes again when closed.
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    // A file system (or kernel) without unnamed files cannot tell this way.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return 0;
    return errno;
}

void RemoveFolderIfEmpty(const std::filesystem::path& folder) {
    rmdir(folder.c_str());
}

}  // namespace bitloom::cli
