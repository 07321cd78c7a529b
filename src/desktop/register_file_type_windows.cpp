// The running program's path and the registration's writer on Windows.
#include "registry_file_type.h"

#include <bitloom/file_names.h>

#include <windows.h>
// windows.h first: the shell's header builds on it.
#include <shlobj.h>

namespace bitloom {

std::filesystem::path RunningProgramPath() {
    return files::ModuleFilePath(nullptr);
}

namespace {

// The user's own classes, HKEY_CURRENT_USER\Software\Classes, stand in for HKEY_CLASSES_ROOT
// while the writer runs: writing the machine's classes needs an administrator, and the
// user's take precedence over them in the merged view the shell reads.
class UserClassesAsRoot {
public:
    UserClassesAsRoot() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &classes_,
                            nullptr) == ERROR_SUCCESS) {
            overridden_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS;
        }
    }
    ~UserClassesAsRoot() {
        if (overridden_) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (classes_ != nullptr) RegCloseKey(classes_);
    }
    UserClassesAsRoot(const UserClassesAsRoot&) = delete;
    UserClassesAsRoot& operator=(const UserClassesAsRoot&) = delete;

private:
    HKEY classes_ = nullptr;
    bool overridden_ = false;
};

}  // namespace

Result<void> RegisterInfoFileType(const std::filesystem::path& programPath) {
    // The registry's values are written through the ANSI functions: the path as UTF-8, which
    // the programs' manifests make the ANSI code page.
    WindowsRegistryWriter writer(programPath.string());
    Result<void> written;
    {
        const UserClassesAsRoot userClasses;
        written = RegisterFileType(writer, InfoFileAssociation());
    }
    // Explorer shows the new icon and open verb at once, not after the next sign-in.
    if (written) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return written;
}

}  // namespace bitloom
