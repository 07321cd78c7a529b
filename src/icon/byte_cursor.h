// A forward reader over bytes in memory that never reads past their end. Every size taken
// from a file is checked against what remains before it moves the cursor or sizes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace bitloom::detail {

inline std::uint16_t BigEndian16(const std::uint8_t* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

class ByteCursor {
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

    std::optional<std::uint8_t> Byte() {
        const auto piece = Take(1);
        return piece ? std::optional<std::uint8_t>((*piece)[0]) : std::nullopt;
    }
    std::optional<std::uint16_t> BE16() {
        const auto piece = Take(2);
        return piece ? std::optional<std::uint16_t>(BigEndian16(piece->data())) : std::nullopt;
    }
    std::optional<std::uint32_t> BE32() {
        const auto piece = Take(4);
        return piece ? std::optional<std::uint32_t>(BigEndian32(piece->data())) : std::nullopt;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
};

}  // namespace bitloom::detail
