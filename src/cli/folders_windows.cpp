// The converter's folders on Windows. A folder's identity is its volume's serial number and
// its file index; junctions and symbolic links (reparse points) are not walked into.
#include "folders.h"

#include <bitloom/file_names.h>

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace bitloom::cli {
namespace {

bool IsWalkableFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

FolderReading ReadFolder(const std::filesystem::path& folder, const std::string&,
                         const std::function<void(FolderEntry&&)>& take) {
    const std::wstring pattern = files::SystemPath(folder / L"*");
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The root of an empty drive has not even "." and "..".
        if (error == ERROR_FILE_NOT_FOUND) return {};
        return {files::ErrnoForSystemError(error), 0};
    }
    FolderReading reading;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        take(FolderEntry{files::TextFromPath(std::filesystem::path(name)),
                         IsWalkableFolder(found.dwFileAttributes),
                         {}});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) reading.readError = files::ErrnoForSystemError(error);
    FindClose(search);
    return reading;
}

std::optional<FolderIdentity> IdentityOfFolder(const std::filesystem::path& folder) {
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder; a link to one is followed.
    const HANDLE handle = CreateFileW(files::SystemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = files::ErrnoForSystemError(GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!known) {
        errno = files::ErrnoForSystemError(error);
        return std::nullopt;
    }
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    return FolderIdentity{
        information.dwVolumeSerialNumber,
        (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

int MakeFolder(const std::filesystem::path& folder) {
    if (CreateDirectoryW(files::SystemPath(folder).c_str(), nullptr)) return 0;
    return files::ErrnoForSystemError(GetLastError());
}

int CanMakeFilesIn(const std::filesystem::path& folder) {
    // A hidden file of a name no other program uses, deleted again when closed.
    static std::atomic<unsigned> probes{0};
    const std::wstring name = L".bitloom-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(probes++);
    const HANDLE file = CreateFileW(
        files::SystemPath(folder / name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS ? 0 : files::ErrnoForSystemError(error);
}

void RemoveFolderIfEmpty(const std::filesystem::path& folder) {
    const std::wstring path = files::SystemPath(folder);
    // A junction put in the made folder's place is left alone, as a link is on POSIX systems.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !IsWalkableFolder(attributes)) return;
    RemoveDirectoryW(path.c_str());
}

}  // namespace bitloom::cli
