// Reads back what the encoders wrote, with the same libraries, so the encoder fuzzers can
// check that every file holds the picture it was given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bitloom::fuzz {

// A picture read back from a file: width x height pixels, three bytes each, red, green,
// blue, rows top to bottom; for PNG also one byte of alpha a pixel (255 where the file has
// no alpha).
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;  // empty but for PNG
};

// Each gives nothing when the bytes are not a well-formed file of the layout the writer
// promises (for BMP: 24-bit, bottom-up, no colour table; for TIFF: one strip of 8-bit RGB,
// PackBits).
std::optional<DecodedImage> ReadBmp(std::span<const std::uint8_t> bytes);
std::optional<DecodedImage> ReadPng(std::span<const std::uint8_t> bytes);
std::optional<DecodedImage> ReadJpeg(std::span<const std::uint8_t> bytes);
std::optional<DecodedImage> ReadTiff(std::span<const std::uint8_t> bytes);

}  // namespace bitloom::fuzz
