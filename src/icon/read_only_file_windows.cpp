// Reading icon files on Windows.
#include "read_only_file.h"

#include <bitloom/file_names.h>

#include <windows.h>

#include <cerrno>

namespace bitloom::detail {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& path) {
    // Other programs may go on using the file, even rename or delete it, while it is read.
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, so that it can be told apart.
    const HANDLE handle =
        CreateFileW(files::SystemPath(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = files::ErrnoForSystemError(GetLastError());
        return nullptr;
    }
    // Devices and pipes are refused, as on every system.
    BY_HANDLE_FILE_INFORMATION information{};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (!disk || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const int cause =
            disk && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : EINVAL;
        CloseHandle(handle);
        errno = cause;
        return nullptr;
    }
    const std::uint64_t size =
        (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return std::unique_ptr<ReadOnlyFile>(
        new ReadOnlyFile(reinterpret_cast<std::intptr_t>(handle), size));
}

ReadOnlyFile::~ReadOnlyFile() {
    CloseHandle(AsHandle(handle_));
}

std::size_t ReadOnlyFile::ReadSomeAt(std::uint64_t offset, void* buffer, std::size_t n) {
    // ReadFile takes at most 4 GiB less one byte at a time.
    const DWORD ask = n > 0x7fffffffu ? DWORD(0x7fffffffu) : DWORD(n);
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), buffer, ask, &got, &at)) return 0;
    return got;
}

}  // namespace bitloom::detail
