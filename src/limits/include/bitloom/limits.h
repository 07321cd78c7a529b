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

// --- icon files ---

// An icon file read whole (the colour icon stage, the structure walk, --info, the desktop
// loaders). Real icons are a few KiB; 256 by 256
// ARGB pictures stay well below 1 MiB.
inline constexpr std::uint64_t kMaxIconFileBytes = std::uint64_t{16} << 20;

// Side of a PNG icon's picture. Icons are at most a few hundred pixels wide; this keeps a damaged
// header from asking for gigabytes while leaving room for any real icon.
inline constexpr std::uint32_t kMaxPngIconSide = 1024;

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
