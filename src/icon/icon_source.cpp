#include <bitloom/icon.h>

#include "read_only_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace bitloom {
namespace {

// A regular file opened read-only, read through a buffer: the reader asks for a few bytes
// at a time (one plane row, one string length), which would otherwise cost a system call
// each. Input errors other than end of file count as a read that delivered nothing, which
// the reader reports in its own words.
class FileSource final : public IconSource {
public:
    // The size is taken once at open: the reader asks for what remains before every picture.
    explicit FileSource(std::unique_ptr<detail::ReadOnlyFile> file)
        : file_(std::move(file)), size_(file_->Size()) {}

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
            filePosition_ = position_ + step;
            bufferStart_ = bufferEnd_ = 0;
        }
        position_ += step;
        return step;
    }

    std::uint64_t Size() const override { return size_; }
    std::uint64_t Position() const override { return position_; }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        return file_->ReadAt(offset, buffer, n);
    }

    bool MoveTo(std::uint64_t offset) override {
        if (offset > size_) return false;
        filePosition_ = offset;
        bufferStart_ = bufferEnd_ = 0;
        position_ = offset;
        return true;
    }

private:
    // One read from the file where the last one ended; an input error counts as the end.
    std::size_t ReadSome(std::uint8_t* out, std::size_t n) {
        const std::size_t got = file_->ReadSomeAt(filePosition_, out, n);
        filePosition_ += got;
        return got;
    }

    bool Refill() {
        bufferStart_ = 0;
        bufferEnd_ = ReadSome(buffer_, sizeof buffer_);
        return bufferEnd_ > 0;
    }

    std::unique_ptr<detail::ReadOnlyFile> file_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;      // where the reader stands
    std::uint64_t filePosition_ = 0;  // where the next read from the file starts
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

// Why a file could not be opened. The reader refuses anything but a regular file: a folder
// with EISDIR, which the system's words describe well, anything else with EINVAL. Those are
// files of a kind that is not read; every other cause is the system's.
Error OpenFailure(int cause) {
    if (cause == EINVAL) return {ErrorCode::Unsupported, "not a regular file"};
    if (cause == EISDIR) return {ErrorCode::Unsupported, std::generic_category().message(cause)};
    return {ErrorCode::FileAccess, std::generic_category().message(cause)};
}

}  // namespace

Result<std::unique_ptr<IconSource>> OpenIconFile(const std::filesystem::path& path) {
    errno = 0;
    std::unique_ptr<detail::ReadOnlyFile> file =
        path.empty() ? nullptr : detail::ReadOnlyFile::Open(path);
    if (!file) return OpenFailure(path.empty() || errno == 0 ? ENOENT : errno);
    return std::unique_ptr<IconSource>(std::make_unique<FileSource>(std::move(file)));
}

std::unique_ptr<IconSource> MemoryIconSource(std::span<const std::uint8_t> bytes) {
    return std::make_unique<MemorySource>(bytes);
}

std::optional<std::vector<std::uint8_t>> ReadRest(IconSource& source, std::uint64_t limit) {
    const std::uint64_t size = source.Remaining().value_or(0);
    if (size > limit) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read leaves what was read: the caller reports the file as it found it.
    bytes.resize(source.Read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace bitloom
