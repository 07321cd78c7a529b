// The PNG writer: its chunks, stored image data, and the picture read back by libpng.
#include <bitloom/export.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <string>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bytes;

struct Chunk {
    std::string type;
    Bytes data;
};

// Splits a PNG file into its chunks, checking the signature, lengths and checksums.
std::vector<Chunk> ReadChunks(const Bytes& file) {
    const Bytes signature = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), signature);
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = testing::ReadBE32(file, at);
        if (length > file.size() - at - 12) {
            ADD_FAILURE() << "chunk runs past the end of the file";
            break;
        }
        const auto typeStart = file.begin() + std::ptrdiff_t(at + 4);
        Chunk chunk{std::string(typeStart, typeStart + 4),
                    Bytes(typeStart + 4, typeStart + 4 + std::ptrdiff_t(length))};
        const uLong crc = crc32(0, &file[at + 4], uInt(length + 4));
        EXPECT_EQ(testing::ReadBE32(file, at + 8 + length), crc) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

TEST(PngEncoderTest, ChunksAndTheirFields) {
    Bitmap picture;
    testing::PaintGradient(picture, 5, 3);
    const std::vector<Chunk> chunks = ReadChunks(PngEncoder().Encode(picture));

    std::vector<std::string> types;
    Bytes imageData;
    for (const Chunk& chunk : chunks) {
        // Any number of IDAT chunks in a row counts as one entry.
        if (chunk.type != "IDAT" || types.empty() || types.back() != "IDAT") {
            types.push_back(chunk.type);
        }
        if (chunk.type == "IDAT")
            imageData.insert(imageData.end(), chunk.data.begin(), chunk.data.end());
    }
    ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "sBIT", "pHYs", "IDAT", "IEND"}));

    // Width 5, height 3, 8 bits, truecolour, deflate, adaptive filtering, no interlace.
    EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].data, (Bytes{8, 8, 8}));
    EXPECT_EQ(chunks[2].data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(chunks.back().data.empty());

    // Stored deflate blocks: the data is no smaller than the filtered rows it holds.
    const std::size_t rowBytes = 3 * (3 * 5 + 1);
    EXPECT_GE(imageData.size(), rowBytes);
    ASSERT_GE(imageData.size(), 3u);
    EXPECT_EQ(imageData[2] & 0x06, 0) << "first deflate block is not a stored block";
    Bytes rows(rowBytes + 1);
    uLongf rowsLength = uLongf(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &rowsLength, imageData.data(), uLong(imageData.size())),
              Z_OK);
    EXPECT_EQ(rowsLength, rowBytes);
}

// Reads a PNG file from memory with libpng as red, green, blue triplets.
Bytes ReadBackRgb(const Bytes& file, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return {};
    }
    width = image.width;
    height = image.height;
    return rgb;
}

class PngReadBackTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngReadBackTest, LibpngReadsThePictureExactly) {
    const auto [width, height] = GetParam();
    Bitmap picture;
    testing::PaintGradient(picture, width, height);
    png_uint_32 readWidth = 0, readHeight = 0;
    const Bytes rgb = ReadBackRgb(PngEncoder().Encode(picture), readWidth, readHeight);
    EXPECT_EQ(readWidth, png_uint_32(width));
    EXPECT_EQ(readHeight, png_uint_32(height));
    EXPECT_EQ(rgb, testing::RgbTriplets(picture));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngReadBackTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{5, 3}, std::pair{46, 46},
                                           std::pair{95, 95}, std::pair{700, 2}));

TEST(PngEncoderTest, LibpngErrorBecomesImageErrorWithItsTextAndNothingPrinted) {
    // libpng refuses rows wider than a million pixels by default.
    Bitmap tooWide;
    tooWide.Create(1000001, 1);
    ::testing::internal::CaptureStderr();
    try {
        PngEncoder().Encode(tooWide);
        ADD_FAILURE() << "libpng accepted the picture";
    } catch (const ImageError& error) {
        EXPECT_EQ(error.Code(), kErrorEncoding);
        EXPECT_STREQ(error.what(), "Invalid IHDR data");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace bitloom
