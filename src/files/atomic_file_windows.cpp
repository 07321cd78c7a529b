// Replacing a file on Windows: a temporary file in the target's folder, marked to be deleted
// when it is closed until it is complete, so that a program stopped at any moment leaves
// nothing behind; written, flushed when asked, and renamed over the target through its own
// handle. Where a rename through the handle is not supported, MoveFileExW moves it over.
#include "atomic_file_platform.h"

#include <bitloom/file_names.h>

#include <windows.h>

#include <random>

namespace bitloom::files::detail {
namespace {

// Errors keep the system's code, so that a window can say them in the system's words.
std::error_code FromSystem(DWORD error) {
    return {int(error), WindowsErrorCategory()};
}

// What is at the target's name.
enum class Found { Nothing, File, ReadOnlyFile, Folder, ReparsePoint, Special };

// Looks at the name itself: a link or junction there is seen, not followed.
Found LookAt(const std::wstring& target, DWORD& error) {
    const HANDLE handle =
        CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return Found::Nothing;
    }
    error = 0;
    BY_HANDLE_FILE_INFORMATION information{};
    const DWORD type = GetFileType(handle);
    const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known) return Found::Special;
    const DWORD attributes = information.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Found::ReparsePoint;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Found::Folder;
    if (attributes & FILE_ATTRIBUTE_READONLY) return Found::ReadOnlyFile;
    return Found::File;
}

std::error_code WriteAll(HANDLE handle, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const DWORD ask = bytes.size() > (1u << 30) ? DWORD(1u << 30) : DWORD(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), ask, &written, nullptr))
            return FromSystem(GetLastError());
        if (written == 0) return FromSystem(ERROR_DISK_FULL);
        bytes = bytes.subspan(written);
    }
    return {};
}

// A device or pipe takes the bytes in place, as it does on POSIX systems.
std::error_code WriteInPlace(const std::wstring& target, std::span<const std::byte> bytes) {
    const HANDLE handle =
        CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FromSystem(GetLastError());
    const std::error_code error = WriteAll(handle, bytes);
    CloseHandle(handle);
    return error;
}

// Whether closing the handle deletes the file. Setting it may fail on file systems that do not
// know it; the file is then removed by name on failure, as before.
bool MarkForDeletion(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Renames the open file over target, replacing what is there in one step.
bool RenameOver(HANDLE handle, const std::wstring& target) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes + sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(nameBytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    return SetFileInformationByHandle(handle, FileRenameInfo, rename, DWORD(buffer.size())) != 0;
}

// The failure of a replace: a file another program holds open without letting it be
// deleted or renamed cannot be replaced, which it says in its own words.
std::error_code ReplaceFailure(DWORD error, bool targetExisted) {
    if (targetExisted && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
        return WriteError::InUse;
    return FromSystem(error);
}

// A name for a temporary file beside the target that nothing had when it was made up.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = ".bitloom-save-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return target.parent_path() / name;
}

HANDLE CreateTemporary(const std::filesystem::path& target, std::wstring& name, DWORD& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = SystemPath(TemporaryName(target));
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
}

// Closes the temporary file and makes sure it is gone.
void Discard(HANDLE handle, const std::wstring& temporary) {
    MarkForDeletion(handle, true);
    CloseHandle(handle);
    DeleteFileW(temporary.c_str());
}

bool RenameUnsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION;
}

std::error_code WriteThroughTemporary(const std::filesystem::path& path, const std::wstring& target,
                                      bool targetExisted, std::span<const std::byte> bytes,
                                      bool syncToDisk) {
    std::wstring temporary;
    DWORD error = ERROR_FILE_EXISTS;
    const HANDLE handle = CreateTemporary(path, temporary, error);
    if (handle == INVALID_HANDLE_VALUE) return FromSystem(error);
    const bool marked = MarkForDeletion(handle, true);
    std::error_code failure = WriteAll(handle, bytes);
    if (!failure && syncToDisk && !FlushFileBuffers(handle)) failure = FromSystem(GetLastError());
    // Kept from here: the rename that follows gives it the target's name. A stop between the
    // two leaves the temporary file behind.
    if (!failure && marked && !MarkForDeletion(handle, false)) failure = FromSystem(GetLastError());
    if (failure) {
        Discard(handle, temporary);
        return failure;
    }
    if (RenameOver(handle, target)) {
        // The rename is the file system's journal's to keep; flushing the file once more
        // commits that journal as far as this file's new name.
        if (syncToDisk) FlushFileBuffers(handle);
        CloseHandle(handle);
        return {};
    }
    error = GetLastError();
    if (!RenameUnsupported(error)) {
        Discard(handle, temporary);
        return ReplaceFailure(error, targetExisted);
    }
    // A file system that cannot rename through the handle can still move by name.
    CloseHandle(handle);
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    error = GetLastError();
    DeleteFileW(temporary.c_str());
    return ReplaceFailure(error, targetExisted);
}

}  // namespace

std::error_code WriteFile(const std::filesystem::path& path, std::span<const std::byte> bytes,
                          const AtomicWriteOptions& options) {
    if (path.empty()) return FromSystem(ERROR_PATH_NOT_FOUND);
    const std::wstring target = SystemPath(path);
    DWORD lookError = 0;
    const Found found = LookAt(target, lookError);
    switch (found) {
        case Found::Nothing:
            if (lookError != ERROR_FILE_NOT_FOUND) return FromSystem(lookError);
            break;
        case Found::ReparsePoint:
            // A link or junction is never followed, nor replaced: a planted one must not
            // redirect the write, and a junction cannot be replaced by a file in one step.
            return WriteError::NotARegularFile;
        case Found::Folder:
            return FromSystem(kErrorDirectoryNotSupported);
        case Found::ReadOnlyFile:
            // Protected from writing, as it would be when written in place.
            return FromSystem(ERROR_ACCESS_DENIED);
        case Found::Special:
            if (options.specialFiles == AtomicWriteOptions::SpecialFiles::Refuse)
                return WriteError::NotARegularFile;
            return WriteInPlace(target, bytes);
        case Found::File:
            break;
    }
    return WriteThroughTemporary(path, target, found == Found::File, bytes, options.syncToDisk);
}

}  // namespace bitloom::files::detail
