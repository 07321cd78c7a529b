// Replacing a file's content in one step: readers see the old content or the new, never a
// part, and a failure leaves the old file as it was.
#pragma once

#include <bitloom/result.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
    // keeps its own permission bits, less setuid and setgid: new content must not run with
    // the rights the old content was given.
    std::optional<unsigned> newFileMode;

    // A symbolic link at the path.
    enum class Links {
        // The file it points to is replaced and the link stays; a link to nothing is
        // replaced. For a name the user chose, link and all.
        WriteThrough,
        // The link itself is replaced by the new file; what it points to is never touched.
        // For names the program makes up in folders it did not make: a planted link must
        // not redirect the write.
        Replace,
    };
    Links links = Links::WriteThrough;

    // A device or a named pipe at the path (or, when links are written through, behind it).
    enum class SpecialFiles {
        // Takes the bytes in place, opened without blocking: a pipe without a reader is
        // refused (WriteError::NoReader) and one whose reader stops reading gives up after a
        // few seconds (WriteError::ReaderStalled).
        WriteInPlace,
        // Refused (WriteError::NotARegularFile) and left as it is.
        Refuse,
    };
    SpecialFiles specialFiles = SpecialFiles::WriteInPlace;
    // How long a pipe's reader may take nothing before the write gives up.
    std::chrono::milliseconds readerPatience{5000};

    // Whether the file, and its name through its folder, are synced to disk before the write
    // returns. A batch that flushes each file system once at its end turns it off; the file
    // is still never seen half-written.
    bool syncToDisk = true;

    // What the caller expects at the path. Only the order of the writer's steps depends on
    // it, never what they do: expecting nothing, the new file is linked in under the name at
    // once, and the path is looked at only when that finds something there; expecting a file,
    // the path is looked at first, and the new file goes straight over what is there.
    enum class Expect {
        NewFile,      // an output name, nearly always free
        Replacement,  // a file being edited in place
    };
    Expect expect = Expect::NewFile;

    // How the message of a failed write reads, made from the path and the cause: by default
    // OpeningFailedText's "Opening PATH failed: CAUSE". A caller that says the failure in its
    // own words, or in the system's (SystemErrorText), gives its own.
    using FailureText = std::string (*)(const std::filesystem::path& path,
                                        const std::error_code& cause);
    FailureText failureText = nullptr;
};

// The writer's own failures, beside the system's errors.
enum class WriteError {
    NoReader = 1,     // "no reader"
    ReaderStalled,    // "the reader takes nothing"
    NotARegularFile,  // "not a regular file"
    InUse,            // "the file is in use by another program" (Windows: held open
                      // without sharing, so it cannot be replaced)
};
const std::error_category& WriteErrorCategory();
std::error_code make_error_code(WriteError error);

// Writes bytes to path. The bytes go into a new file without a name in the target's folder
// (where the file system allows it; else a hidden temporary name), which is synced to disk
// (unless options say otherwise) and then linked in under the target's name, or renamed over the
// target. A program killed at any moment leaves no temporary file behind, except with the fallback
// or for the two calls between linking and renaming when a file is replaced.
// - Symbolic links, devices and named pipes are handled as options say.
// - A folder is refused (EISDIR), and so is a file its owner cannot write to (EACCES),
//   as writing it in place would be.
// - Every write is checked; a write that takes nothing means the disk is full (ENOSPC).
// Fails with FileAccess and options' failure text for the first error, whose cause is an errno
// value (std::system_category) on POSIX and a Windows error code (WindowsErrorCategory, which
// compares equal to the nearest errno value) on Windows, or one of the writer's own
// (WriteError); on failure no temporary file is left behind and an existing target is
// untouched.
//
// On Windows the new file is a temporary file in the target's folder, marked to be deleted
// when closed until it is complete (so a killed program leaves nothing behind), flushed
// (FlushFileBuffers) when syncToDisk asks, then moved over the target with
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH. Any reparse point at the path
// (symbolic link, junction) is refused as WriteError::NotARegularFile whatever `links` says,
// a read-only file with EACCES, and a file another program holds open without
// sharing as WriteError::InUse. Permission bits do not exist there; newFileMode is ignored,
// and so is expect, as the path is always looked at first.
Result<void> WriteAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                             const AtomicWriteOptions& options = {});

inline Result<void> WriteAtomically(const std::filesystem::path& path, std::string_view text,
                                    const AtomicWriteOptions& options = {}) {
    return WriteAtomically(path, std::as_bytes(std::span(text.data(), text.size())), options);
}

inline Result<void> WriteAtomically(const std::filesystem::path& path,
                                    const std::vector<std::uint8_t>& bytes,
                                    const AtomicWriteOptions& options = {}) {
    return WriteAtomically(path, std::as_bytes(std::span(bytes.data(), bytes.size())), options);
}

// "Opening PATH failed: CAUSE": how the writers and the converter say a file they could not
// write, the cause in POSIX words on every system.
std::string OpeningFailedText(const std::filesystem::path& path, const std::error_code& cause);
// The cause alone, in the same words, for a caller that puts it in a sentence of its own.
std::string CauseText(const std::filesystem::path& path, const std::error_code& cause);

}  // namespace bitloom::files

template <>
struct std::is_error_code_enum<bitloom::files::WriteError> : std::true_type {};
