// Reading icon files on POSIX systems.
#include "read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace bitloom::detail {

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a named pipe from stalling the open; only regular files are read, so a
    // folder, pipe or device never reaches the reader, and a regular file reads the same with
    // the flag set.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int cause = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = cause;
        return nullptr;
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(fd, std::uint64_t(st.st_size)));
}

ReadOnlyFile::~ReadOnlyFile() {
    ::close(int(handle_));
}

std::size_t ReadOnlyFile::ReadSomeAt(std::uint64_t offset, void* buffer, std::size_t n) {
    ssize_t got;
    do {
        got = ::pread(int(handle_), buffer, n, off_t(offset));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? std::size_t(got) : 0;
}

}  // namespace bitloom::detail
