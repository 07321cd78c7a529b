// The running program's path and the registration's writer on Windows.
#include <bitloom/registration.h>

#include <windows.h>

namespace bitloom {

std::filesystem::path RunningProgramPath() {
    // The buffer grows until the whole path fits: GetModuleFileNameW truncates silently.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

int RegisterInfoFileType(RegistrationMessages& messages,
                         const std::filesystem::path& programPath) {
    // The registry's values are written through the ANSI functions: the path as UTF-8.
    WindowsRegistryWriter writer(programPath.string());
    return RegisterFileTypeTable(messages, writer);
}

}  // namespace bitloom
