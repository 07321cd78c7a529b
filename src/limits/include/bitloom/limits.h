// How far Bitloom goes for one file or one run: every limit in one place, each with the reason
// for its number. None of them is a property of a file format; they keep damaged or hostile
// input from costing more than a real icon ever needs, and the reader refuses what goes past
// them with a message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitloom {

// --- pictures ---

// Pixel memory of one 32-bit picture: 4096 by 4096 pixels, far above any real icon. A planar
// header can claim a picture whose planes take no room in the file (depth 0, or only unstored
// planes), so this limit alone keeps a file of a hundred bytes from costing a gigabyte.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;

// Pixels of one picture read for another program: the thumbnailer, the GdkPixbuf loader, the
// Qt image plugins and the Windows thumbnail handler. File managers thumbnail every file of a
// folder that is opened and image programs load whatever they are pointed at, without anyone
// asking Bitloom, so what one file may cost there is bounded by the picture it can claim: a
// classic header can claim 65535 by 65535 pixels that take no room in the file. 1024 by 1024
// is sixteen times the largest real icon we know (256 by 256 colour icons; classic ones stay
// below 100 by 100) and as large as a PNG icon may be; a picture that size costs a host a few
// MiB and a few tens of milliseconds, one of 4096 by 4096 hundreds of MiB and seconds. Larger
// claims are refused before their pixels are made. The window and the converter, which read
// a file because someone asked for it, keep kMaxPictureBytes.
inline constexpr std::uint64_t kMaxHostPicturePixels = std::uint64_t{1} << 20;

// Pixels of one picture read by the fuzzers (fuzz/), the hosts' code among them: 128 by 128,
// above every real classic picture (they stay below 100 by 100; the other kinds have smaller
// limits of their own or none from this). Under the sanitizers a megapixel picture costs a
// good part of a second, and a fuzzer spending its time on painting claimed pictures finds
// nothing in the parsing; larger claims are refused the way the hosts refuse theirs, so the
// same code runs.
inline constexpr std::uint64_t kMaxFuzzPicturePixels = std::uint64_t{128} * 128;

// --- icon files ---

// An icon file read whole (the colour icon stage, the structure walk, --info, the desktop
// loaders). Real icons are a few KiB; 256 by 256
// ARGB pictures stay well below 1 MiB.
inline constexpr std::uint64_t kMaxIconFileBytes = std::uint64_t{16} << 20;

// The longest part of a string (default tool, tooltype, tool window) that is kept; the rest of a
// longer one is read past. Workbench edits these strings in one-line fields and the longest in
// our collection of real icons has 45 bytes, so only a damaged or hostile length reaches this; it
// bounds what such a length makes the reader hold.
inline constexpr std::size_t kMaxKeptStringBytes = 64 * 1024;

// Side of a PNG icon's picture. Icons are at most a few hundred pixels wide; this keeps a damaged
// header from asking for gigabytes while leaving room for any real icon.
inline constexpr std::uint32_t kMaxPngIconSide = 1024;
// Only classic pictures can claim more than the hosts read; every other kind stays within it.
static_assert(std::uint64_t{kMaxPngIconSide} * kMaxPngIconSide <= kMaxHostPicturePixels);

// Side of a NewIcon picture: the largest the NewIcon tools make.
inline constexpr int kMaxNewIconSide = 95;
// Colours of a NewIcon palette. Palettes of 257 to 512 colours exist in real icons; their
// pixels take 9 bits.
inline constexpr int kMaxNewIconColours = 512;

// Tooltypes --info lists; a damaged size can announce a million empty records, and a listing
// that long tells nobody anything. The rest are counted only.
inline constexpr std::size_t kMaxListedToolTypes = 10000;

// --- palette files ---

// Entries of a palette file: one for each index of an eight-plane picture.
inline constexpr std::size_t kMaxPaletteColours = 256;
// Size of a palette file; a full 256-colour palette with long names is a few KiB.
inline constexpr std::uint64_t kMaxPaletteFileBytes = std::uint64_t{1} << 20;

// --- the converter ---

// Workers at most. Beyond a few per core more workers only wait for each other, and each one is
// a thread with its own stack; memory for pictures is shared out by the budget below anyway.
inline constexpr unsigned kMaxJobs = 64;

// Memory a run may take, whatever -j is: the decoded pictures of all jobs being worked on, with
// their encoded files, are kept within it, with 128 MiB left for the rest of the program.
inline constexpr std::uint64_t kRunMemoryBudget = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kPictureMemoryBudget = kRunMemoryBudget - (std::uint64_t{128} << 20);

}  // namespace bitloom
