// Forward readers of big-endian numbers that never read past the end: over bytes in memory,
// and over a source read at offsets. Every size taken from a file is checked against what
// remains before it moves the cursor or sizes anything.
#pragma once

#include <bitloom/icon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bitloom::detail {

inline std::uint16_t BigEndian16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// The numbers a cursor's next bytes hold, for any cursor that hands out bytes with Take(n).
template <typename Cursor>
class BigEndianReads {
public:
    std::optional<std::uint8_t> Byte() {
        const auto piece = Self().Take(1);
        return piece ? std::optional<std::uint8_t>((*piece)[0]) : std::nullopt;
    }
    std::optional<std::uint16_t> BE16() {
        const auto piece = Self().Take(2);
        return piece ? std::optional<std::uint16_t>(BigEndian16(piece->data())) : std::nullopt;
    }
    std::optional<std::uint32_t> BE32() {
        const auto piece = Self().Take(4);
        return piece ? std::optional<std::uint32_t>(BigEndian32(piece->data())) : std::nullopt;
    }

private:
    Cursor& Self() { return static_cast<Cursor&>(*this); }
};

class ByteCursor : public BigEndianReads<ByteCursor> {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t position = 0)
        : bytes_(bytes), position_(position <= bytes.size() ? position : bytes.size()) {}

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    bool Has(std::uint64_t n) const { return n <= Remaining(); }

    // The next n bytes, or nothing (and no move) when fewer remain.
    std::optional<std::span<const std::uint8_t>> Take(std::uint64_t n) {
        if (!Has(n)) return std::nullopt;
        const auto piece = bytes_.subspan(position_, std::size_t(n));
        position_ += std::size_t(n);
        return piece;
    }
    bool Skip(std::uint64_t n) { return Take(n).has_value(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
};

// A forward reader like ByteCursor over a source read at offsets through a window, for
// walking files that are not in memory. It hands out at most one window's bytes at a time,
// which is all the walk takes when it keeps no strings.
class SourceCursor : public BigEndianReads<SourceCursor> {
public:
    // The window is no larger than the source: most icons are a few kilobytes, and the
    // window is made for every walk.
    SourceCursor(IconSource& source, std::uint64_t position)
        : source_(source),
          size_(source.Size()),
          position_(std::min(position, size_)),
          window_(std::size_t(std::min<std::uint64_t>(kWindowSize, size_))) {}

    std::uint64_t Position() const { return position_; }
    std::uint64_t Remaining() const { return size_ - position_; }
    bool Has(std::uint64_t n) const { return n <= Remaining(); }
    bool Skip(std::uint64_t n) {
        if (!Has(n)) return false;
        position_ += n;
        return true;
    }
    // The next n bytes, valid until the next call, or nothing (and no move) when fewer remain.
    std::optional<std::span<const std::uint8_t>> Take(std::uint64_t n) {
        if (!Has(n) || n > window_.size()) return std::nullopt;
        if (position_ < windowStart_ || position_ + n > windowStart_ + windowFill_) {
            windowStart_ = position_;
            windowFill_ =
                source_.ReadAt(position_, window_.data(),
                               std::size_t(std::min<std::uint64_t>(window_.size(), Remaining())));
            // A file that shrank since it was opened ends here.
            if (n > windowFill_) return std::nullopt;
        }
        const auto piece = std::span<const std::uint8_t>(window_).subspan(
            std::size_t(position_ - windowStart_), std::size_t(n));
        position_ += n;
        return piece;
    }

private:
    IconSource& source_;
    std::uint64_t size_;
    std::uint64_t position_;
    static constexpr std::uint64_t kWindowSize = 64 * 1024;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowFill_ = 0;
};

}  // namespace bitloom::detail
