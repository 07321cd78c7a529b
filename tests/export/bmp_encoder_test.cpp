// The BMP writer's exact bytes.
#include <bitloom/export.h>
#include <gtest/gtest.h>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bgrx;
using testing::Bytes;

TEST(BmpEncoderTest, OnePixelFileIsExact) {
    Bitmap picture;
    testing::Paint(picture, 1, 1, [](int, int) { return Bgrx{0x10, 0x20, 0x30, 0xFF}; });
    const Bytes expected = {
        0x42, 0x4D,              // "BM"
        0x3A, 0x00, 0x00, 0x00,  // file size 58
        0x00, 0x00, 0x00, 0x00,  // reserved
        0x36, 0x00, 0x00, 0x00,  // pixels at 54
        0x28, 0x00, 0x00, 0x00,  // info header size 40
        0x01, 0x00, 0x00, 0x00,  // width 1
        0x01, 0x00, 0x00, 0x00,  // height 1, bottom-up
        0x01, 0x00,              // planes
        0x18, 0x00,              // 24 bits
        0x00, 0x00, 0x00, 0x00,  // BI_RGB
        0x00, 0x00, 0x00, 0x00,  // image size
        0x00, 0x00, 0x00, 0x00,  // x pixels per metre
        0x00, 0x00, 0x00, 0x00,  // y pixels per metre
        0x00, 0x00, 0x00, 0x00,  // colours used
        0x00, 0x00, 0x00, 0x00,  // important colours
        0x10, 0x20, 0x30, 0x00,  // blue, green, red, one pad byte
    };
    EXPECT_EQ(testing::Encoded(BmpEncoder().Encode(picture)), expected);
}

// The 54 header bytes for a file of the given size and picture dimensions.
Bytes Headers(std::uint8_t fileSize, std::uint8_t width, std::uint8_t height) {
    return {0x42,  0x4D, fileSize, 0, 0,      0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0,
            width, 0,    0,        0, height, 0, 0, 0, 1, 0, 0x18, 0, 0, 0, 0,    0, 0, 0,
            0,     0,    0,        0, 0,      0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0};
}

struct BmpCase {
    const char* name;
    int width, height;
    Bytes pixelRows;  // as they must appear in the file
    std::uint8_t fileSize;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const BmpCase& c, std::ostream* os) {
    *os << c.name;
}

class BmpLayoutTest : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpLayoutTest, RowsRunBottomUpWithZeroPadding) {
    const BmpCase& c = GetParam();
    Bitmap picture;
    // Pixel n (row by row from the top) has bytes 3n+1, 3n+2, 3n+3 and an unused 0xEE.
    testing::Paint(picture, c.width, c.height, [&](int x, int y) {
        const auto n = static_cast<std::uint8_t>(3 * (y * c.width + x));
        return Bgrx{std::uint8_t(n + 1), std::uint8_t(n + 2), std::uint8_t(n + 3), 0xEE};
    });
    Bytes expected = Headers(c.fileSize, std::uint8_t(c.width), std::uint8_t(c.height));
    expected.insert(expected.end(), c.pixelRows.begin(), c.pixelRows.end());

    const Bytes written = testing::Encoded(BmpEncoder().Encode(picture));
    EXPECT_EQ(written.size(), c.fileSize);
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BmpLayoutTest,
    ::testing::Values(
        BmpCase{"TwoByTwo", 2, 2, {7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}, 70},
        BmpCase{"FourByOne", 4, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 66},
        BmpCase{"ThreeByOne", 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, 66},
        BmpCase{"Empty", 0, 0, {}, 54}),
    [](const ::testing::TestParamInfo<BmpCase>& info) { return info.param.name; });

}  // namespace
}  // namespace bitloom
