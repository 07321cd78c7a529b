// Folders in Windows tests: junctions (a folder that is a mount point reparse point to
// another), and the names a folder holds, read through the wide functions.
#pragma once

#include <windows.h>
#include <winioctl.h>

#include <bitloom/file_names.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace bitloom::testing {

namespace fs = std::filesystem;

// The names in a folder, through the wide functions (long paths too), in sorted order.
inline std::vector<std::wstring> NamesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(files::SystemPath(folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Makes link a junction (a mount point reparse point) to the folder target.
inline bool MakeJunction(const fs::path& link, const fs::path& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    const HANDLE handle =
        CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).native();
    const std::wstring print = fs::absolute(target).native();
    // REPARSE_DATA_BUFFER for a mount point: a header, four offsets, then both names.
    std::vector<std::uint8_t> buffer(8 + 8 + (substitute.size() + print.size() + 2) * 2);
    auto put16 = [&](std::size_t at, std::size_t value) {
        buffer[at] = std::uint8_t(value);
        buffer[at + 1] = std::uint8_t(value >> 8);
    };
    const std::size_t substituteBytes = substitute.size() * 2;
    const std::size_t printBytes = print.size() * 2;
    buffer[0] = 0x03, buffer[1] = 0x00, buffer[2] = 0x00, buffer[3] = 0xA0;  // mount point tag
    put16(4, buffer.size() - 8);
    put16(8, 0);
    put16(10, substituteBytes);
    put16(12, substituteBytes + 2);
    put16(14, printBytes);
    std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
    std::memcpy(buffer.data() + 16 + substituteBytes + 2, print.data(), printBytes);
    DWORD returned = 0;
    const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    return made;
}

}  // namespace bitloom::testing
