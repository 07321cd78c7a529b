#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bitloom::thumbnailer {

namespace {

std::string Failure(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Opens the file for writing, making it when missing; `made` tells which. O_NONBLOCK: a
// named pipe without a reader opens at once, to be refused as no regular file.
int OpenOutput(const std::string& path, bool& made) {
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    for (;;) {
        int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0 || errno != EEXIST) {
            made = fd >= 0;
            return fd;
        }
        fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT) {
            made = false;
            return fd;
        }
        // Removed between the two calls: try again.
    }
}

// Writes all bytes from the start of the file and cuts it there; errno on failure.
int WriteWhole(int fd, std::span<const std::uint8_t> bytes) {
    if (ftruncate(fd, 0) != 0) return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        done += std::size_t(written);
    }
    return 0;
}

}  // namespace

std::string WriteIntoFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    bool made = false;
    const int fd = OpenOutput(path, made);
    if (fd < 0) return Failure("Cannot open the output file", errno);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        const bool regular = S_ISREG(status.st_mode);
        close(fd);
        return regular ? Failure("Cannot open the output file", error)
                       : "The output is not a regular file";
    }
    int error = WriteWhole(fd, bytes);
    // No part of a thumbnail is left behind: a file the caller gave stays empty, and one
    // made here goes again.
    if (error != 0) {
        if (made) {
            unlink(path.c_str());
        } else if (ftruncate(fd, 0) != 0) {
            // Nothing more can be done; the write's own failure is what is told.
        }
    }
    if (close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? std::string() : Failure("Cannot write the output file", error);
}

}  // namespace bitloom::thumbnailer
