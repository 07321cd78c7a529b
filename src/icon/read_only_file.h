// A regular file opened for reading: the system's part of reading icon files, one
// implementation for each platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace bitloom::detail {

class ReadOnlyFile {
public:
    // Opens path when it names a regular file, so that other programs may go on reading,
    // writing, renaming and deleting it. Anything else (a folder, a pipe, a device) is never
    // read from; a pipe does not stall the open. Returns null with errno set: EISDIR for a
    // folder, EINVAL for another kind of file, else the system's cause.
    static std::unique_ptr<ReadOnlyFile> Open(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size when it was opened.
    std::uint64_t Size() const { return size_; }
    // Reads up to n bytes at offset: fewer only at the end of the file or when reading failed.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t total = 0;
        while (total < n) {
            const std::size_t got = ReadSomeAt(offset + total, out + total, n - total);
            if (got == 0) break;
            total += got;
        }
        return total;
    }
    // One read at offset, which may deliver fewer bytes than asked; 0 at the end or on failure.
    std::size_t ReadSomeAt(std::uint64_t offset, void* buffer, std::size_t n);

private:
    ReadOnlyFile(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}

    std::intptr_t handle_;  // the descriptor or HANDLE
    std::uint64_t size_;
};

}  // namespace bitloom::detail
