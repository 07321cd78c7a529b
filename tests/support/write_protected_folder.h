// A folder in which no file can be made, renamed or removed, for any user. Root passes over
// permission bits, so under root the folder gets the file system's immutable flag
// (chattr +i), which binds root too; other users get a folder without write permission.
// The protection is lifted again when the object goes, so the folder can be removed.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace bitloom::testing {

class WriteProtectedFolder {
public:
    explicit WriteProtectedFolder(std::string path) : path_(std::move(path)) {
        if (geteuid() == 0) {
            immutable_ = SetImmutable(true);
            error_ = EPERM;  // what the kernel answers for an immutable folder
            return;
        }
        struct stat status {};
        if (stat(path_.c_str(), &status) != 0) return;
        previousMode_ = status.st_mode & 07777;
        modeChanged_ = chmod(path_.c_str(), 0555) == 0;
        error_ = EACCES;
    }
    ~WriteProtectedFolder() {
        if (immutable_) SetImmutable(false);
        if (modeChanged_) chmod(path_.c_str(), previousMode_);
    }
    WriteProtectedFolder(const WriteProtectedFolder&) = delete;
    WriteProtectedFolder& operator=(const WriteProtectedFolder&) = delete;

    // False when the protection could not be set (a file system without the flag, or root
    // without the capability to set it).
    bool Ok() const { return immutable_ || modeChanged_; }
    // The error a file made in the folder fails with: EPERM or EACCES.
    int Error() const { return error_; }

private:
    bool SetImmutable(bool on) const {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::string path_;
    bool immutable_ = false;
    bool modeChanged_ = false;
    mode_t previousMode_ = 0;
    int error_ = 0;
};

}  // namespace bitloom::testing
