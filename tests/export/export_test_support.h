// Pictures, files and folders for the export tests.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/export.h>
#include <bitloom/result.h>

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bitloom::testing {

using Bytes = std::vector<std::uint8_t>;

// One pixel as the picture stores it: blue, green, red and the byte nothing reads.
struct Bgrx {
    std::uint8_t blue, green, red, unused;
};

// Makes bitmap a width by height picture with pixelAt giving each pixel.
void Paint(Bitmap& bitmap, int width, int height, const std::function<Bgrx(int x, int y)>& pixelAt);

// A picture with smooth colours: red grows to the right, blue downwards, green along the
// diagonal, so swapped channels or flipped rows show at once. The unused byte is `unused`.
void PaintGradient(Bitmap& bitmap, int width, int height, std::uint8_t unused = 0xFF);

// The picture's red, green, blue triplets, top row first.
Bytes RgbTriplets(const Bitmap& bitmap);

std::uint16_t ReadLE16(const Bytes& bytes, std::size_t at);
std::uint32_t ReadLE32(const Bytes& bytes, std::size_t at);
std::uint32_t ReadBE32(const Bytes& bytes, std::size_t at);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool PathExists(const std::string& path);

// The bytes of an encoding that must succeed; a failure fails the test and gives no bytes.
Bytes Encoded(const Result<EncodedFile>& encoded);
// The writer of a format, which every format has.
std::unique_ptr<Encoder> WriterOf(ImageFormat format);
// The error of what must have failed; a success fails the test and gives an empty error.
template <typename T>
Error FailureOf(const Result<T>& result) {
    if (result) {
        ADD_FAILURE() << "succeeded";
        return {};
    }
    return result.error();
}

}  // namespace bitloom::testing
