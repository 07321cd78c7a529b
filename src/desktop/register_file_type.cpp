// The registration command: walks the file type table through the platform's writer and
// reports the first failure in a box.
#include <bitloom/registration.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#if defined(__FreeBSD__)
#include <sys/types.h>
// sys/types.h first: sysctl.h relies on its types.
#include <sys/sysctl.h>
#endif

#include <cerrno>

namespace bitloom {

namespace {

void ShowFailure(RegistrationMessages& messages, const char* text, const std::string& keyName,
                 const std::string& detail) {
    // "%s %s": the texts end in a blank themselves, so two blanks stand before the name.
    // What could not be written, and why, follows on a line of its own.
    std::string message = std::string(text) + " " + keyName;
    if (!detail.empty()) message += "\n" + detail;
    messages.ShowMessage(message, kRegistrationCaption);
}

}  // namespace

int RegisterFileTypeTable(RegistrationMessages& messages, FileTypeWriter& writer,
                          std::span<const char* const> table) {
    for (const FileTypeGroup& group : FileTypeGroups(table)) {
        if (writer.WriteExtensionKey(group.extensionKey, group.typeKey) != 0) {
            ShowFailure(messages, kExtensionKeyError, group.extensionKey, writer.FailureDetail());
            return -1;
        }
        if (writer.WriteTypeKey(group.typeKey, group.description, group.iconIndex) != 0) {
            ShowFailure(messages, kTypeKeyError, group.typeKey, writer.FailureDetail());
            return -1;
        }
    }
    return 0;
}

#ifdef _WIN32

std::string RunningProgramPath() {
    // The buffer grows until the whole path fits: GetModuleFileNameA truncates silently.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int RegisterInfoFileType(RegistrationMessages& messages, const std::string& programPath) {
    WindowsRegistryWriter writer(programPath);
    return RegisterFileTypeTable(messages, writer);
}

#else

std::string RunningProgramPath() {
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

int RegisterInfoFileType(RegistrationMessages& messages, const std::string& programPath) {
    FreedesktopWriter writer(programPath, FreedesktopFolders::FromEnvironment());
    return RegisterFileTypeTable(messages, writer);
}

#endif

int RegisterInfoFileType(RegistrationMessages& messages) {
    // The program's own file, not the current folder: the entries must name a program
    // that is there whatever folder the user happened to be in.
    return RegisterInfoFileType(messages, RunningProgramPath());
}

}  // namespace bitloom
