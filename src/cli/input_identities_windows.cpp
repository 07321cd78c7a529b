#include "input_identities.h"

#include <bitloom/file_names.h>

#include <windows.h>

namespace bitloom::cli {

namespace {

struct EntryIdentity {
    std::pair<std::uint64_t, std::uint64_t> id;  // volume, file index
    bool folder = false;
    bool link = false;
};

// The entry at path: a link (reparse point) itself unless follow is set.
std::optional<EntryIdentity> IdentityOf(const std::filesystem::path& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = CreateFileW(files::SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return EntryIdentity{
        {information.dwVolumeSerialNumber,
         (std::uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow},
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
}

}  // namespace

void InputIdentities::Add(const std::filesystem::path& path) {
    const auto entry = IdentityOf(path, false);
    if (!entry || entry->folder) return;
    identities_.insert(entry->id);
    if (!entry->link) return;
    const auto target = IdentityOf(path, true);
    if (target && !target->folder) identities_.insert(target->id);
}

bool InputIdentities::Holds(const std::filesystem::path& path) const {
    if (identities_.empty()) return false;
    const auto entry = IdentityOf(path, false);
    return entry && identities_.count(entry->id) > 0;
}

}  // namespace bitloom::cli
