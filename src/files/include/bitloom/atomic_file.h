// Replacing a file's content in one step: readers see the old content or the new, never a
// part, and a failure leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace bitloom::files {

// How a file is written. Callers set only what they need; each field's default is the
// behaviour every caller gets unless it asks otherwise.
struct AtomicWriteOptions {
    // The permission bits of a file that does not exist yet. Without a value it gets what
    // open() would give it: rw for all, less the process's umask. A file being replaced
    // always keeps its own permission bits.
    std::optional<unsigned> newFileMode;
    // Whether the file, and its new name through its folder, are synced to disk before the
    // write returns. A batch that flushes each file system once at its end turns it off;
    // the file is still never seen half-written.
    bool syncToDisk = true;
};

// The permission bits a new file gets from open(): rw for all, less the process's umask as
// it is now. A caller writing many files can take it once and pass it as newFileMode.
unsigned UsualNewFileMode();

// Writes bytes to path. The bytes go into a new temporary file in the target's folder,
// which is synced to disk (unless options say otherwise) and then renamed over the target.
// - A symbolic link to a file is written through: the file it points to is replaced and
//   the link stays. A link to nothing is replaced by the new file.
// - A device or pipe cannot be renamed over; it takes the bytes in place.
// - A folder is refused (EISDIR), and so is a file its owner cannot write to (EACCES),
//   as writing it in place would be.
// - Every write is checked; a write that takes nothing means the disk is full (ENOSPC).
// Returns no error, or the first system error (std::system_category); on error no
// temporary file is left behind and an existing target is untouched.
std::error_code WriteAtomically(const std::string& path, std::span<const std::byte> bytes,
                                const AtomicWriteOptions& options = {});

inline std::error_code WriteAtomically(const std::string& path, std::string_view text,
                                       const AtomicWriteOptions& options = {}) {
    return WriteAtomically(path, std::as_bytes(std::span(text.data(), text.size())), options);
}

inline std::error_code WriteAtomically(const std::string& path,
                                       const std::vector<std::uint8_t>& bytes,
                                       const AtomicWriteOptions& options = {}) {
    return WriteAtomically(path, std::as_bytes(std::span(bytes.data(), bytes.size())), options);
}

}  // namespace bitloom::files
