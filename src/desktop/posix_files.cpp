// File and process steps of the freedesktop registration.
#include "posix_files.h"

#include <bitloom/atomic_file.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace bitloom::freedesktop {

namespace {

int IsDirectory(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string FindInPath(const std::string& tool) {
    const char* pathVariable = std::getenv("PATH");
    std::string searchPath = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        const std::string folder = searchPath.substr(start, end - start);
        start = end + 1;
        // Only absolute folders: a relative entry would depend on the current folder.
        if (folder.empty() || folder.front() != '/') continue;
        const std::string candidate = folder + "/" + tool;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // No usable HOME: the account's home folder.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0) bufferSize = 16384;
    std::string buffer(static_cast<std::size_t>(bufferSize), '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/') {
        return {};
    }
    return found->pw_dir;
}

void TouchNow(const std::string& path) {
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
}

int MakeDirectories(const std::string& path) {
    if (path.empty()) return ENOENT;
    if (IsDirectory(path) == 0) return 0;
    std::size_t next = 0;
    while (next != std::string::npos) {
        next = path.find('/', next + 1);
        const std::string prefix = path.substr(0, next);
        if (prefix.empty() || prefix.back() == '/') continue;
        if (mkdir(prefix.c_str(), 0755) == 0) continue;
        const int error = errno;
        if (error != EEXIST) return error;
        // Something that is there but is no folder stops the way down.
        if (const int status = IsDirectory(prefix); status != 0) return status;
    }
    return 0;
}

Result<void> WriteFileAtomically(const std::string& path, std::string_view content) {
    // The registration's files are readable by everyone, whatever the umask.
    files::AtomicWriteOptions options;
    options.newFileMode = 0644;
    options.failureText = files::CauseText;
    return files::WriteAtomically(path, content, options);
}

int ReadFileIfExists(const std::string& path, std::string& content) {
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            return error;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return 0;
}

int RunToolIfInstalled(const std::string& tool, const std::vector<std::string>& arguments) {
    const std::string program = FindInPath(tool);
    if (program.empty()) return 0;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The tools report progress on standard output; the program has no use for it.
    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawnError =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) return spawnError;

    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0 ? 0 : EIO;
}

}  // namespace bitloom::freedesktop
