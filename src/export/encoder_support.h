// Helpers shared by the writers; not part of the public interface.
#pragma once

#include <bitloom/bitmap.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom::detail {

// Appends bytes to an encoded file held in memory. Returns false instead of throwing when
// memory runs out, because the callers are callbacks of C libraries that an exception must
// not cross.
bool AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) noexcept;

// Copies a library's message into a fixed buffer, always zero-terminated.
template <std::size_t N>
void CopyMessage(char (&buffer)[N], const char* message) noexcept {
    std::size_t i = 0;
    for (; message != nullptr && message[i] != '\0' && i + 1 < N; ++i) buffer[i] = message[i];
    buffer[i] = '\0';
}

}  // namespace bitloom::detail
