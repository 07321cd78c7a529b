#include <bitloom/icon.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bitloom {
namespace {

// A regular file opened read-only, read through a buffer: the reader asks for a few bytes
// at a time (one plane row, one string length), which would otherwise cost a system call
// each. Input errors other than end of file count as a read that delivered nothing, which
// the reader reports in its own words.
class FileSource final : public IconSource {
public:
    // The size is taken once at open: the reader asks for what remains before every picture.
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(void* buffer, std::size_t n) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t total = 0;
        while (total < n) {
            if (bufferStart_ == bufferEnd_ && n - total >= sizeof buffer_) {
                // A request as large as the buffer (a whole file read at once) goes straight
                // into the caller's memory.
                const std::size_t got = ReadSome(out + total, n - total);
                if (got == 0) break;
                total += got;
                continue;
            }
            if (bufferStart_ == bufferEnd_ && !Refill()) break;
            const std::size_t step = std::min(n - total, bufferEnd_ - bufferStart_);
            std::memcpy(out + total, buffer_ + bufferStart_, step);
            bufferStart_ += step;
            total += step;
        }
        position_ += total;
        return total;
    }

    std::optional<std::uint64_t> Remaining() const override {
        return size_ > position_ ? size_ - position_ : 0;
    }

    std::uint64_t Skip(std::uint64_t n) override {
        const std::uint64_t step = std::min(n, Remaining().value_or(0));
        if (step <= bufferEnd_ - bufferStart_) {
            bufferStart_ += std::size_t(step);
        } else {
            if (::lseek(fd_, off_t(position_ + step), SEEK_SET) < 0) return 0;
            bufferStart_ = bufferEnd_ = 0;
        }
        position_ += step;
        return step;
    }

    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t total = 0;
        while (total < n) {
            const ssize_t got = ::pread(fd_, out + total, n - total, off_t(offset + total));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            total += std::size_t(got);
        }
        return total;
    }

    bool MoveTo(std::uint64_t offset) override {
        if (offset > size_ || ::lseek(fd_, off_t(offset), SEEK_SET) < 0) return false;
        bufferStart_ = bufferEnd_ = 0;
        position_ = offset;
        return true;
    }

private:
    // One read from the descriptor; an input error counts as the end.
    std::size_t ReadSome(std::uint8_t* out, std::size_t n) {
        ssize_t got;
        do {
            got = ::read(fd_, out, n);
        } while (got < 0 && errno == EINTR);
        return got > 0 ? std::size_t(got) : 0;
    }

    bool Refill() {
        bufferStart_ = 0;
        bufferEnd_ = ReadSome(buffer_, sizeof buffer_);
        return bufferEnd_ > 0;
    }

    int fd_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;  // where the reader stands, not where the descriptor does
    std::uint8_t buffer_[16 * 1024];
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
};

class MemorySource final : public IconSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Read(void* buffer, std::size_t n) override {
        const std::size_t got = std::min(n, bytes_.size() - position_);
        if (got) std::memcpy(buffer, bytes_.data() + position_, got);
        position_ += got;
        return got;
    }
    std::optional<std::uint64_t> Remaining() const override { return bytes_.size() - position_; }
    std::uint64_t Skip(std::uint64_t n) override {
        const std::size_t step = std::size_t(std::min<std::uint64_t>(n, bytes_.size() - position_));
        position_ += step;
        return step;
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    std::uint64_t Position() const override { return position_; }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t got = std::size_t(std::min<std::uint64_t>(n, bytes_.size() - offset));
        std::memcpy(buffer, bytes_.data() + offset, got);
        return got;
    }
    bool MoveTo(std::uint64_t offset) override {
        if (offset > bytes_.size()) return false;
        position_ = std::size_t(offset);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<IconSource> OpenIconFile(const std::string& path) {
    if (path.empty()) return nullptr;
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
    return std::make_unique<FileSource>(fd, std::uint64_t(st.st_size));
}

std::unique_ptr<IconSource> MemoryIconSource(std::span<const std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(bytes);
}

}  // namespace bitloom
