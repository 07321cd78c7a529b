// The PNG writer: its chunks, stored image data, and the picture read back by libpng, also
// with an alpha channel; and the compact layout, which reads back the same.
#include <bitloom/alpha.h>
#include <bitloom/export.h>
#include <bitloom/scale.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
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
    const std::vector<Chunk> chunks = ReadChunks(testing::Encoded(PngEncoder().Encode(picture)));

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
    const Bytes rgb =
        ReadBackRgb(testing::Encoded(PngEncoder().Encode(picture)), readWidth, readHeight);
    EXPECT_EQ(readWidth, png_uint_32(width));
    EXPECT_EQ(readHeight, png_uint_32(height));
    EXPECT_EQ(rgb, testing::RgbTriplets(picture));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngReadBackTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{5, 3}, std::pair{46, 46},
                                           std::pair{95, 95}, std::pair{700, 2}));

TEST(PngEncoderTest, LibpngErrorBecomesAFailureWithItsTextAndNothingPrinted) {
    // libpng refuses rows wider than a million pixels by default.
    Bitmap tooWide;
    tooWide.Create(1000001, 1);
    ::testing::internal::CaptureStderr();
    const Result<EncodedFile> encoded = PngEncoder().Encode(tooWide);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::FailureOf(encoded), (Error{ErrorCode::LibraryFailed, "Invalid IHDR data"}));
}

// --- pictures with alpha ----------------------------------------------------------------

using Rgba = std::array<std::uint8_t, 4>;

// Transparency levels that the picture cycles through: the two ends, whose straight colour
// must come back exactly, and levels in between.
constexpr std::array<std::uint8_t, 5> kAlphas = {0, 255, 128, 1, 254};

// A straight colour that differs in every channel along both axes, so swapped channels or
// flipped rows show.
Rgba StraightAt(int x, int y) {
    return {std::uint8_t(x * 53 + 7), std::uint8_t((x + y) * 29), std::uint8_t(y * 71 + 3),
            kAlphas[std::size_t(x + 2 * y) % kAlphas.size()]};
}

// A picture with alpha as the icon decoders make one: each colour drawn over white, the
// alpha in byte 3, the alpha flag set.
void PaintWithAlpha(Bitmap& bitmap, int width, int height) {
    bitmap.Create(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = StraightAt(x, y);
            StoreOverWhite(bitmap.Line(y) + 4 * x, c[0], c[1], c[2], c[3]);
        }
}

// The chunk types in order, a run of IDAT chunks counted once, and the joined IDAT data.
std::vector<std::string> ChunkOrder(const std::vector<Chunk>& chunks, Bytes& imageData) {
    std::vector<std::string> types;
    for (const Chunk& chunk : chunks) {
        if (chunk.type != "IDAT" || types.empty() || types.back() != "IDAT")
            types.push_back(chunk.type);
        if (chunk.type == "IDAT")
            imageData.insert(imageData.end(), chunk.data.begin(), chunk.data.end());
    }
    return types;
}

TEST(PngAlphaTest, ChunksAreThoseOfTruecolourWithAlphaAddedToIhdrAndSbit) {
    Bitmap picture;
    PaintWithAlpha(picture, 5, 3);
    const std::vector<Chunk> chunks =
        ReadChunks(testing::Encoded(PngEncoder(PngAlpha::Keep).Encode(picture)));
    Bytes imageData;
    ASSERT_EQ(ChunkOrder(chunks, imageData),
              (std::vector<std::string>{"IHDR", "sBIT", "pHYs", "IDAT", "IEND"}));

    // Width 5, height 3, 8 bits, colour type 6 (truecolour with alpha), no interlace.
    EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].data, (Bytes{8, 8, 8, 8}));
    EXPECT_EQ(chunks[2].data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Still stored, not compressed: four bytes a pixel and a filter byte a row.
    const std::size_t rowBytes = 3 * (4 * 5 + 1);
    Bytes rows(rowBytes + 1);
    uLongf rowsLength = uLongf(rows.size());
    ASSERT_GE(imageData.size(), rowBytes);
    EXPECT_EQ(imageData[2] & 0x06, 0) << "first deflate block is not a stored block";
    ASSERT_EQ(uncompress(rows.data(), &rowsLength, imageData.data(), uLong(imageData.size())),
              Z_OK);
    EXPECT_EQ(rowsLength, rowBytes);
}

// Reads a PNG file from memory with libpng as red, green, blue, alpha quadruplets.
std::vector<Rgba> ReadBackRgba(const Bytes& file, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    Bytes bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return {};
    }
    width = image.width;
    height = image.height;
    std::vector<Rgba> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

class PngAlphaReadBackTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngAlphaReadBackTest, LibpngReadsTheStraightColoursAndAlpha) {
    const auto [width, height] = GetParam();
    Bitmap picture;
    PaintWithAlpha(picture, width, height);
    const Bytes before(picture.Bits(), picture.Bits() + picture.BytesPerLine() * height);
    const Bytes file = testing::Encoded(PngEncoder(PngAlpha::Keep).Encode(picture));
    EXPECT_EQ(Bytes(picture.Bits(), picture.Bits() + picture.BytesPerLine() * height), before)
        << "the picture was changed";
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(file[25], 6) << "colour type";

    png_uint_32 readWidth = 0, readHeight = 0;
    const std::vector<Rgba> pixels = ReadBackRgba(file, readWidth, readHeight);
    ASSERT_EQ(readWidth, png_uint_32(width));
    ASSERT_EQ(readHeight, png_uint_32(height));
    ASSERT_EQ(pixels.size(), std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba straight = StraightAt(x, y);
            Rgba expected = StraightRgba(picture, x, y);
            // Opaque pixels come back exactly; nothing of a fully transparent pixel's colour
            // is left over white, so it comes back white.
            if (straight[3] == 255) expected = straight;
            if (straight[3] == 0) expected = {255, 255, 255, 0};
            const Rgba& read = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            ASSERT_EQ(read, expected) << "first wrong pixel at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngAlphaReadBackTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{5, 3}, std::pair{46, 46},
                                           std::pair{256, 256}, std::pair{700, 2}));

TEST(PngAlphaTest, PicturesWithoutAlphaAreWrittenAsWithoutTheOption) {
    for (auto [width, height] : {std::pair{1, 1}, std::pair{46, 46}, std::pair{95, 7}}) {
        Bitmap picture;
        testing::PaintGradient(picture, width, height, 0x00);
        EXPECT_EQ(testing::Encoded(PngEncoder(PngAlpha::Keep).Encode(picture)),
                  testing::Encoded(PngEncoder().Encode(picture)))
            << width << " by " << height;
    }
}

TEST(PngAlphaTest, WithoutTheOptionAlphaIsDroppedAndTheColoursShownOverWhiteAreWritten) {
    Bitmap withAlpha;
    PaintWithAlpha(withAlpha, 9, 4);
    png_uint_32 width = 0, height = 0;
    const Bytes rgb =
        ReadBackRgb(testing::Encoded(PngEncoder(PngAlpha::Drop).Encode(withAlpha)), width, height);
    EXPECT_EQ(rgb, testing::RgbTriplets(withAlpha));
}

TEST(PngAlphaTest, LibpngErrorBecomesAFailureAndEmptyPictureIsRefused) {
    Bitmap tooWide;
    tooWide.Create(1000001, 1, true);
    ::testing::internal::CaptureStderr();
    const Result<EncodedFile> encoded = PngEncoder(PngAlpha::Keep).Encode(tooWide);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::FailureOf(encoded), (Error{ErrorCode::LibraryFailed, "Invalid IHDR data"}));

    Bitmap empty;
    empty.Create(0, 0, true);
    EXPECT_EQ(testing::FailureOf(PngEncoder(PngAlpha::Keep).Encode(empty)).code,
              ErrorCode::Refused);
}

// --- the compact layout -------------------------------------------------------------------

// A picture with `colours` distinct colours (at most 4096), each pixel a colour number that
// changes along rows and between rows, so packing and row order errors show.
void PaintColours(Bitmap& bitmap, int width, int height, int colours, bool alphaFlag = false,
                  std::uint8_t opaqueFrom = 0) {
    bitmap.Create(width, height, alphaFlag);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int n = (x + y * width) % colours;
            // Colour numbers below opaqueFrom are partly or fully transparent.
            const std::uint8_t alpha = n < opaqueFrom ? std::uint8_t(n * 97 % 255) : 255;
            const auto red = std::uint8_t(n * 37), green = std::uint8_t(n / 7 * 11),
                       blue = std::uint8_t(n / 256 * 40 + 1);
            if (alphaFlag) {
                StoreOverWhite(bitmap.Line(y) + 4 * x, red, green, blue, alpha);
            } else {
                std::uint8_t* pixel = bitmap.Line(y) + 4 * x;
                pixel[0] = blue, pixel[1] = green, pixel[2] = red, pixel[3] = 0xCD;
            }
        }
}

struct CompactCase {
    const char* name;
    std::function<void(Bitmap&)> paint;
    PngAlpha alpha;
    int colourType;
    int bitDepth;
    int transparentEntries;  // length of tRNS; 0 for none
    int filter;              // the filter type of every row
};

// A picture painted by paint and then enlarged factor times.
void Enlarged(Bitmap& bitmap, int factor, const std::function<void(Bitmap&)>& paint) {
    Bitmap small;
    paint(small);
    ASSERT_TRUE(ScaleNearest(small, factor, bitmap));
}

// With 13 pixels a row, packed rows end in a part-filled byte at every depth below 8.
const CompactCase kCompactCases[] = {
    {"TwoColoursOneBit", [](Bitmap& b) { PaintColours(b, 13, 5, 2); }, PngAlpha::Drop, 3, 1, 0, 0},
    {"ThreeColoursTwoBits", [](Bitmap& b) { PaintColours(b, 13, 5, 3); }, PngAlpha::Drop, 3, 2, 0,
     0},
    {"SixteenColoursFourBits", [](Bitmap& b) { PaintColours(b, 13, 5, 16); }, PngAlpha::Drop, 3, 4,
     0, 0},
    {"SeventeenColoursEightBits", [](Bitmap& b) { PaintColours(b, 13, 5, 17); }, PngAlpha::Drop, 3,
     8, 0, 0},
    {"TwoHundredFiftySixColours", [](Bitmap& b) { PaintColours(b, 16, 16, 256); }, PngAlpha::Drop,
     3, 8, 0, 0},
    {"TwoHundredFiftySevenColoursTruecolour", [](Bitmap& b) { PaintColours(b, 17, 17, 257); },
     PngAlpha::Drop, 2, 8, 0, 4},
    {"GradientTruecolour", [](Bitmap& b) { testing::PaintGradient(b, 46, 46); }, PngAlpha::Drop, 2,
     8, 0, 4},
    {"FewColoursWithTransparencyPaletteAndTrns",
     [](Bitmap& b) { PaintColours(b, 13, 5, 9, true, 3); }, PngAlpha::Keep, 3, 4, 3, 0},
    {"FewColoursWithTransparencyDroppedIsOpaque",
     [](Bitmap& b) { PaintColours(b, 13, 5, 9, true, 3); }, PngAlpha::Drop, 3, 4, 0, 0},
    {"ManyColoursWithTransparencyTruecolourWithAlpha", [](Bitmap& b) { PaintWithAlpha(b, 46, 46); },
     PngAlpha::Keep, 6, 8, 0, 4},
    {"ManyColoursWithTransparencyDroppedTruecolour", [](Bitmap& b) { PaintWithAlpha(b, 46, 46); },
     PngAlpha::Drop, 2, 8, 0, 4},
    {"AlphaFlagButOpaqueFewColoursNoTrns", [](Bitmap& b) { PaintColours(b, 13, 5, 5, true); },
     PngAlpha::Keep, 3, 4, 0, 0},
    {"AlphaFlagButOpaqueManyColoursNoAlphaChannel",
     [](Bitmap& b) { PaintColours(b, 40, 40, 1000, true); }, PngAlpha::Keep, 2, 8, 0, 4},
    {"OnePixel", [](Bitmap& b) { PaintColours(b, 1, 1, 1); }, PngAlpha::Drop, 3, 1, 0, 0},
    // Enlarged pictures repeat each row: the repeats must come out whole, and truecolour rows
    // switch to the Up filter.
    {"EnlargedPalette",
     [](Bitmap& b) { Enlarged(b, 3, [](Bitmap& s) { PaintColours(s, 13, 5, 9); }); },
     PngAlpha::Drop, 3, 4, 0, 0},
    {"EnlargedPaletteWithTrns",
     [](Bitmap& b) { Enlarged(b, 2, [](Bitmap& s) { PaintColours(s, 13, 5, 9, true, 3); }); },
     PngAlpha::Keep, 3, 4, 3, 0},
    {"EnlargedTruecolourUp",
     [](Bitmap& b) { Enlarged(b, 2, [](Bitmap& s) { testing::PaintGradient(s, 46, 46); }); },
     PngAlpha::Drop, 2, 8, 0, 2},
    {"EnlargedTruecolourWithAlphaUp",
     [](Bitmap& b) { Enlarged(b, 3, [](Bitmap& s) { PaintWithAlpha(s, 46, 46); }); },
     PngAlpha::Keep, 6, 8, 0, 2},
};

void PrintTo(const CompactCase& test, std::ostream* out) {
    *out << test.name;
}

class PngCompactTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(PngCompactTest, ReadsBackAsTheSavedLayoutInTheSmallestForm) {
    const CompactCase& test = GetParam();
    Bitmap picture;
    test.paint(picture);
    const Bytes saved =
        testing::Encoded(PngEncoder(PngOptions{test.alpha, PngLayout::AsSaved}).Encode(picture));
    const Bytes compact =
        testing::Encoded(PngEncoder(PngOptions{test.alpha, PngLayout::Compact}).Encode(picture));

    png_uint_32 savedWidth = 0, savedHeight = 0, width = 0, height = 0;
    const std::vector<Rgba> expected = ReadBackRgba(saved, savedWidth, savedHeight);
    const std::vector<Rgba> pixels = ReadBackRgba(compact, width, height);
    EXPECT_EQ(width, savedWidth);
    EXPECT_EQ(height, savedHeight);
    ASSERT_EQ(pixels.size(), expected.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], expected[i])
            << "first wrong pixel at " << i % width << "," << i / width;
    // And as the picture itself says, in case both layouts went wrong alike.
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* stored = picture.Line(y) + 4 * x;
            const Rgba own = test.alpha == PngAlpha::Keep
                                 ? StraightRgba(picture, x, y)
                                 : Rgba{stored[2], stored[1], stored[0], 255};
            ASSERT_EQ(pixels[std::size_t(y) * width + std::size_t(x)], own)
                << "pixel " << x << "," << y << " differs from the picture";
        }

    const std::vector<Chunk> chunks = ReadChunks(compact);
    Bytes imageData;
    const std::vector<std::string> order = ChunkOrder(chunks, imageData);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].data[8], test.bitDepth) << "bit depth";
    EXPECT_EQ(chunks[0].data[9], test.colourType) << "colour type";
    std::vector<std::string> expectedOrder = {"IHDR"};
    if (test.colourType == 3) expectedOrder.push_back("PLTE");
    if (test.transparentEntries > 0) expectedOrder.push_back("tRNS");
    expectedOrder.insert(expectedOrder.end(), {"IDAT", "IEND"});
    EXPECT_EQ(order, expectedOrder);
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "tRNS") {
            EXPECT_EQ(chunk.data.size(), std::size_t(test.transparentEntries));
        }
        if (chunk.type == "PLTE") {
            EXPECT_LE(chunk.data.size(), 3u << test.bitDepth);
        }
    }

    const std::size_t bytesPerRow = test.colourType == 3
                                        ? (std::size_t(width) * std::size_t(test.bitDepth) + 7) / 8
                                        : std::size_t(width) * (test.colourType == 6 ? 4 : 3);
    Bytes rows((bytesPerRow + 1) * height);
    uLongf rowsLength = uLongf(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &rowsLength, imageData.data(), uLong(imageData.size())),
              Z_OK);
    ASSERT_EQ(rowsLength, rows.size());
    std::set<int> filters;
    for (std::size_t y = 0; y < height; ++y) filters.insert(rows[y * (bytesPerRow + 1)]);
    EXPECT_EQ(filters, std::set<int>{test.filter});
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngCompactTest, ::testing::ValuesIn(kCompactCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngCompactTest, AnIconLikePictureTakesFarLessThanTheSavedLayout) {
    Bitmap picture;
    picture.Create(46, 46);
    // Eight colours in blocks, as planar and NewIcon pictures look.
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 46; ++x) {
            std::uint8_t* pixel = picture.Line(y) + 4 * x;
            const int n = (x / 6 + y / 5) % 8;
            pixel[0] = std::uint8_t(n * 30), pixel[1] = std::uint8_t(255 - n * 30);
            pixel[2] = std::uint8_t(n * 17), pixel[3] = 0;
        }
    const std::size_t saved = testing::Encoded(PngEncoder().Encode(picture)).size();
    const std::size_t compact =
        testing::Encoded(PngEncoder(PngOptions{PngAlpha::Drop, PngLayout::Compact}).Encode(picture))
            .size();
    EXPECT_LT(compact * 10, saved) << compact << " bytes against " << saved;
}

TEST(PngCompactTest, LibpngErrorBecomesAFailureAndEmptyPictureIsRefused) {
    Bitmap tooWide;
    tooWide.Create(1000001, 1);
    const PngEncoder compact(PngOptions{PngAlpha::Keep, PngLayout::Compact});
    ::testing::internal::CaptureStderr();
    const Result<EncodedFile> encoded = PngEncoder(compact).Encode(tooWide);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::FailureOf(encoded).code, ErrorCode::LibraryFailed);
    Bitmap empty;
    EXPECT_EQ(testing::FailureOf(PngEncoder(compact).Encode(empty)).code, ErrorCode::Refused);
}

// --- enlarged as it is written ------------------------------------------------------------

// Rows 1, 3, 5... repeat the row above, as in a picture with horizontal bands.
void RepeatRowsInPairs(Bitmap& bitmap) {
    for (int y = 1; y < bitmap.Height(); y += 2)
        std::memcpy(bitmap.Line(y), bitmap.Line(y - 1), bitmap.BytesPerLine());
}

struct EnlargedCase {
    const char* name;
    std::function<void(Bitmap&)> paint;
    PngAlpha alpha;
};

// Every kind of picture the compact layout knows; 13 pixels a row leave part-filled bytes.
const EnlargedCase kEnlargedCases[] = {
    {"OneBitPalette", [](Bitmap& b) { PaintColours(b, 13, 5, 2); }, PngAlpha::Drop},
    {"TwoBitPalette", [](Bitmap& b) { PaintColours(b, 13, 5, 3); }, PngAlpha::Drop},
    {"FourBitPaletteWithRepeatedRows",
     [](Bitmap& b) {
         PaintColours(b, 13, 6, 9);
         RepeatRowsInPairs(b);
     },
     PngAlpha::Drop},
    {"EightBitPalette", [](Bitmap& b) { PaintColours(b, 16, 16, 200); }, PngAlpha::Drop},
    {"PaletteWithTrns", [](Bitmap& b) { PaintColours(b, 13, 5, 9, true, 3); }, PngAlpha::Keep},
    {"Truecolour", [](Bitmap& b) { testing::PaintGradient(b, 46, 46); }, PngAlpha::Drop},
    {"TruecolourWithRepeatedRows",
     [](Bitmap& b) {
         PaintColours(b, 17, 18, 257);
         RepeatRowsInPairs(b);
     },
     PngAlpha::Drop},
    {"TruecolourWithAlpha", [](Bitmap& b) { PaintWithAlpha(b, 23, 20); }, PngAlpha::Keep},
    {"AlphaDropped", [](Bitmap& b) { PaintWithAlpha(b, 23, 20); }, PngAlpha::Drop},
};

void PrintTo(const EnlargedCase& test, std::ostream* out) {
    *out << test.name;
}

class PngEnlargedTest : public ::testing::TestWithParam<EnlargedCase> {};

// The rows are made from the small picture, each handed over as often as the enlarged picture
// repeats it: the file must be the one made from the enlarged picture, byte for byte.
TEST_P(PngEnlargedTest, FileIsTheOneOfTheEnlargedPicture) {
    Bitmap picture;
    GetParam().paint(picture);
    for (const PngLayout layout : {PngLayout::Compact, PngLayout::AsSaved}) {
        PngEncoder encoder(PngOptions{GetParam().alpha, layout});
        for (const int factor : {1, 2, 3, 7, 17}) {
            Bitmap enlarged;
            ASSERT_TRUE(EnlargeNearest(picture, factor, enlarged));
            EXPECT_EQ(testing::Encoded(encoder.EncodeEnlarged(picture, factor)),
                      testing::Encoded(encoder.Encode(enlarged)))
                << "factor " << factor
                << (layout == PngLayout::Compact ? ", compact" : ", as saved");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngEnlargedTest, ::testing::ValuesIn(kEnlargedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer that enlarges as it writes, and one that makes the enlarged picture first.
TEST(EncodeEnlarged, RefusesWhatTheEnlargedPictureCouldNotBe) {
    PngEncoder png(PngOptions{PngAlpha::Keep, PngLayout::Compact});
    BmpEncoder bmp;
    for (Encoder* encoder : std::initializer_list<Encoder*>{&png, &bmp}) {
        Bitmap picture;
        PaintColours(picture, 100, 50, 4);
        EXPECT_EQ(testing::FailureOf(encoder->EncodeEnlarged(picture, 0)).code, ErrorCode::Refused);
        // 60 times 100 by 50 pixels takes more memory than a picture may.
        EXPECT_EQ(testing::FailureOf(encoder->EncodeEnlarged(picture, 60)),
                  (Error{ErrorCode::TooLarge, "Out of memory creating bitmap."}));
        // An empty picture as Encode takes it: refused as PNG, written as BMP.
        const auto outcome = [](const Result<EncodedFile>& encoded) {
            return encoded ? std::make_pair(*encoded, Error{})
                           : std::make_pair(Bytes{}, encoded.error());
        };
        Bitmap empty;
        EXPECT_EQ(outcome(encoder->EncodeEnlarged(empty, 3)), outcome(encoder->Encode(empty)));
    }
    EXPECT_EQ(testing::FailureOf(png.EncodeEnlarged(Bitmap(), 3)).code, ErrorCode::Refused);
}

}  // namespace
}  // namespace bitloom
