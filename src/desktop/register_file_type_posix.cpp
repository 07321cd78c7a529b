// The running program's path and the registration's writer on POSIX desktops.
#include "freedesktop_writer.h"

#include <unistd.h>
#if defined(__FreeBSD__)
#include <sys/types.h>
// sys/types.h first: sysctl.h relies on its types.
#include <sys/sysctl.h>
#endif

namespace bitloom {

std::filesystem::path RunningProgramPath() {
#if defined(__FreeBSD__)
    int name[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
    std::string path(4096, '\0');
    std::size_t length = path.size();
    if (sysctl(name, 4, path.data(), &length, nullptr, 0) != 0 || length == 0) return {};
    path.resize(length - 1);  // the length counts the terminating zero
    return path;
#else
    // readlink does not say whether it truncated, so grow until the result fits.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0) return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        if (path.size() >= (1u << 20)) return {};
        path.resize(path.size() * 2);
    }
#endif
}

Result<void> RegisterInfoFileType(const std::filesystem::path& programPath) {
    FreedesktopWriter writer(programPath.native(), FreedesktopFolders::FromEnvironment());
    return RegisterFileType(writer, InfoFileAssociation());
}

}  // namespace bitloom
