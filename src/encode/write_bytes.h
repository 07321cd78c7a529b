// Big-endian numbers appended to the bytes being written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bitloom::detail {

inline void PutBE16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

inline void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutBE16(out, value >> 16);
    PutBE16(out, value);
}

inline void PutBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// What a pointer field holds when its section is there: readers look only for non-zero.
inline constexpr std::uint32_t kPresent = 1;

}  // namespace bitloom::detail

namespace bitloom {
using detail::kPresent;
using detail::PutBE16;
using detail::PutBE32;
using detail::PutBytes;
}  // namespace bitloom
