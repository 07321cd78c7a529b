// The thumbnail's output file. It belongs to the caller: tumbler, for one, opens it before it
// starts the thumbnailer and reads the thumbnail back through that descriptor, so the file is
// written in place, never replaced by a new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bitloom::thumbnailer {

// Writes bytes as the whole content of the file at path, made when missing (mode 0644 before
// the umask). Returns an empty text, or what went wrong; then the file is left empty (a
// reader never takes a partial thumbnail for a whole one). Anything but a regular file is
// refused untouched.
std::string WriteIntoFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace bitloom::thumbnailer
