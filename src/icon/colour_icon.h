// Colour icons and PNG icons: the decoders of the colour icon block's palette and ARGB images,
// and PNG icons (two PNG images back to back). The pictures they give follow the 32-bit
// bitmap's alpha convention (bitloom/alpha.h).
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/icon_sections.h>
#include <bitloom/result.h>

#include "bad_data.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace bitloom {

// --- PNG icons ---

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};
bool StartsWithPngSignature(std::span<const std::uint8_t> bytes);

// The tags of the "icOn" chunk whose value is a string ending in a zero byte; every other
// tag is followed by a 32-bit value.
inline constexpr std::uint32_t kPngIconDefaultToolTag = 0x8000100A;
inline constexpr std::uint32_t kPngIconToolTypeTag = 0x8000100B;

// Splits a PNG icon into its images by their chunk structure, checking every length.
PngIconInfo WalkPngIcon(std::span<const std::uint8_t> bytes);

// --- decoding ---

// The pictures a colour icon or PNG icon gives. A picture that the data does not hold
// stays empty with source None.
struct IconPictures {
    Bitmap unselected;
    Bitmap selected;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
};

// Decodes the block's pictures: the ARGB images when there are any, else the IMAG images.
// The first image gives the unselected picture, the second the selected one; with one
// image only, the selected picture is that image with every colour complemented, as
// Workbench marks a selected icon, transparent pixels staying transparent. When the data is
// bad, the error says why and `pictures` is unspecified.
Result<void> DecodeColourIcon(std::span<const std::uint8_t> bytes, const ColourIconInfo& block,
                              IconPictures& pictures);
Result<void> DecodePngIcon(std::span<const std::uint8_t> bytes, IconPictures& pictures);

}  // namespace bitloom
