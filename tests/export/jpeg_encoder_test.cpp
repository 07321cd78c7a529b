// The JPEG writer: the markers of a baseline JFIF file with the library's default tables,
// and the picture decoded back by libjpeg.
#include <bitloom/export.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bytes;

struct Segment {
    std::uint8_t marker;
    Bytes data;  // without the marker and the length
};

// Splits a JPEG file into its marker segments up to the end of the one scan; the scan's
// entropy-coded data must hold no marker, and the file must end with EOI right after it.
std::vector<Segment> ReadSegments(const Bytes& file) {
    std::vector<Segment> segments;
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) {
        ADD_FAILURE() << "no SOI";
        return segments;
    }
    segments.push_back({0xD8, {}});
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        if (file[at] != 0xFF) {
            ADD_FAILURE() << "no marker at " << at;
            return segments;
        }
        const std::uint8_t marker = file[at + 1];
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || at + 2 + length > file.size()) {
            ADD_FAILURE() << "segment runs past the end";
            return segments;
        }
        const auto start = file.begin() + std::ptrdiff_t(at + 4);
        segments.push_back({marker, Bytes(start, start + std::ptrdiff_t(length - 2))});
        at += 2 + length;
        if (marker == 0xDA) break;
    }
    // Entropy-coded data: every 0xFF is a stuffed 0xFF 0x00, up to the final EOI.
    for (; at + 2 < file.size(); ++at) {
        if (file[at] == 0xFF) {
            EXPECT_EQ(file[at + 1], 0x00) << "marker inside the scan at " << at;
            ++at;
        }
    }
    EXPECT_EQ(at + 2, file.size());
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    segments.push_back({0xD9, {}});
    return segments;
}

// The order in which a DQT marker lists a table's 64 values.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The luminance and chrominance tables of Annex K of the JPEG standard, row by row.
constexpr int kAnnexKLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                      58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                      22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                      77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                      103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr int kAnnexKChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// A DQT segment's data for one 8-bit table at quality 75: the Annex K values halved.
Bytes QuantisationSegment(int tableId, const int (&annexK)[64]) {
    Bytes data = {std::uint8_t(tableId)};
    for (int natural : kZigzag) {
        const int scaled = (annexK[natural] * 50 + 50) / 100;
        data.push_back(std::uint8_t(scaled < 1 ? 1 : scaled));
    }
    return data;
}

class JpegMarkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::PaintGradient(picture, 95, 46);
        segments = ReadSegments(testing::Encoded(JpegEncoder().Encode(picture)));
    }
    const Segment* Find(std::uint8_t marker, std::size_t nth = 0) const {
        for (const Segment& segment : segments) {
            if (segment.marker == marker && nth-- == 0) return &segment;
        }
        return nullptr;
    }

    Bitmap picture;
    std::vector<Segment> segments;
};

TEST_F(JpegMarkersTest, MarkersOfABaselineJfifFileInOrder) {
    std::vector<int> markers;
    for (const Segment& segment : segments) markers.push_back(segment.marker);
    // SOI, APP0, two DQT, SOF0, four DHT, SOS, EOI: no Adobe marker, no restart interval.
    EXPECT_EQ(markers,
              (std::vector<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));
}

TEST_F(JpegMarkersTest, JfifVersionOneOhOneWithUnitlessDensityOneByOne) {
    const Segment* app0 = Find(0xE0);
    ASSERT_NE(app0, nullptr);
    EXPECT_EQ(app0->data, (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
}

TEST_F(JpegMarkersTest, QuantisationTablesOfQualitySeventyFive) {
    const Segment* luminance = Find(0xDB, 0);
    const Segment* chrominance = Find(0xDB, 1);
    ASSERT_NE(luminance, nullptr);
    ASSERT_NE(chrominance, nullptr);
    EXPECT_EQ(luminance->data, QuantisationSegment(0, kAnnexKLuminance));
    EXPECT_EQ(chrominance->data, QuantisationSegment(1, kAnnexKChrominance));
}

TEST_F(JpegMarkersTest, FrameAndScanOfThreeComponentsWithTwoByTwoLuminance) {
    const Segment* frame = Find(0xC0);
    ASSERT_NE(frame, nullptr);
    // 8 bits, height 46, width 95; Y sampled 2x2 with table 0, Cb and Cr 1x1 with table 1.
    EXPECT_EQ(frame->data, (Bytes{8, 0, 46, 0, 95, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

    const Segment* scan = Find(0xDA);
    ASSERT_NE(scan, nullptr);
    // All three components, Huffman tables 0 for Y and 1 for Cb and Cr, sequential.
    EXPECT_EQ(scan->data, (Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST_F(JpegMarkersTest, HuffmanTablesOfAnnexKNotOptimised) {
    struct Table {
        std::uint8_t classAndId;
        Bytes counts;       // codes of each length 1 to 16
        Bytes firstValues;  // the first symbols
    };
    const Table tables[] = {
        {0x00,
         {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x10,
         {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
         {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12}},
        {0x01,
         {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x11,
         {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
         {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21}},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const Table& want = tables[i];
        SCOPED_TRACE(int(want.classAndId));
        const Segment* table = Find(0xC4, i);
        ASSERT_NE(table, nullptr);
        std::size_t symbols = 0;
        for (std::uint8_t count : want.counts) symbols += count;
        ASSERT_EQ(table->data.size(), 1 + 16 + symbols);
        EXPECT_EQ(table->data[0], want.classAndId);
        EXPECT_EQ(Bytes(table->data.begin() + 1, table->data.begin() + 17), want.counts);
        EXPECT_EQ(Bytes(table->data.begin() + 17,
                        table->data.begin() + 17 + std::ptrdiff_t(want.firstValues.size())),
                  want.firstValues);
    }
}

// Decodes a JPEG file with libjpeg into red, green, blue triplets. Returns false when
// libjpeg reports an error.
struct DecodeErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnDecodeError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<DecodeErrors*>(cinfo->err)->jump, 1);
}

bool DecodeRgb(const Bytes& file, jpeg_decompress_struct& cinfo, DecodeErrors& errors,
               std::uint8_t* rgb, std::size_t rgbSize) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t rowSize = std::size_t(cinfo.output_width) * 3;
    if (rowSize * cinfo.output_height != rgbSize) return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb + rowSize * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

class JpegDecodeBackTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(JpegDecodeBackTest, DecodesCloseToThePicture) {
    const auto [width, height] = GetParam();
    Bitmap picture;
    testing::PaintGradient(picture, width, height);
    const Bytes file = testing::Encoded(JpegEncoder().Encode(picture));

    const Bytes expected = testing::RgbTriplets(picture);
    Bytes decoded(expected.size());
    DecodeErrors errors{};
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnDecodeError;
    const bool decodedOk = DecodeRgb(file, cinfo, errors, decoded.data(), decoded.size());
    jpeg_destroy_decompress(&cinfo);
    ASSERT_TRUE(decodedOk) << "libjpeg could not decode the file at its size";

    // Quality 75 on smooth colours: small errors everywhere. Swapped channels or rows in
    // the wrong order would be off by a hundred or more.
    int largest = 0;
    long total = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int difference = std::abs(int(decoded[i]) - int(expected[i]));
        largest = std::max(largest, difference);
        total += difference;
    }
    EXPECT_LE(largest, 24);
    EXPECT_LE(double(total) / double(expected.size()), 4.0);
}

// Heights below, at and above the 32 rows handed over per call.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegDecodeBackTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{46, 46}, std::pair{95, 95},
                                           std::pair{17, 32}, std::pair{9, 65}));

TEST(JpegEncoderTest, LibjpegErrorBecomesAFailureWithItsTextAndNothingPrinted) {
    Bitmap tooWide;
    tooWide.Create(65501, 1);
    ::testing::internal::CaptureStderr();
    const Result<EncodedFile> encoded = JpegEncoder().Encode(tooWide);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(
        testing::FailureOf(encoded),
        (Error{ErrorCode::LibraryFailed, "Maximum supported image dimension is 65500 pixels"}));
}

}  // namespace
}  // namespace bitloom
