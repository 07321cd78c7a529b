// The system's part of replacing a file, one implementation for each platform.
#pragma once

#include <bitloom/atomic_file.h>

namespace bitloom::files::detail {

// Does what WriteAtomically promises, for a path that is not empty.
std::error_code WriteFile(const std::filesystem::path& path, std::span<const std::byte> bytes,
                          const AtomicWriteOptions& options);

}  // namespace bitloom::files::detail
