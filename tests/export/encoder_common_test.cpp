// What every writer must do alike.
#include <bitloom/export.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export_test_support.h"

namespace bitloom {
namespace {

using testing::Bytes;

struct FormatCase {
    const char* name;
    ImageFormat format;
    Bytes magic;  // the first bytes of every file of the format
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormatTest, MakeEncoderGivesTheWriterOfTheFormat) {
    Bitmap picture;
    testing::PaintGradient(picture, 7, 4);
    const Bytes written = testing::Encoded(testing::WriterOf(GetParam().format)->Encode(picture));
    const Bytes& magic = GetParam().magic;
    ASSERT_GE(written.size(), magic.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + std::ptrdiff_t(magic.size())), magic);
}

TEST_P(EveryFormatTest, FourthByteOfAPixelChangesNothing) {
    Bitmap zeros, noise;
    testing::PaintGradient(zeros, 46, 46, 0x00);
    testing::Paint(noise, 46, 46, [&](int x, int y) {
        const std::uint8_t* pixel = zeros.Line(y) + 4 * x;
        return testing::Bgrx{pixel[0], pixel[1], pixel[2], std::uint8_t(x * 37 + y * 91 + 5)};
    });
    const auto encoder = testing::WriterOf(GetParam().format);
    EXPECT_EQ(testing::Encoded(encoder->Encode(zeros)), testing::Encoded(encoder->Encode(noise)));
}

// A picture with transparency carries its alpha in the fourth byte and the alpha flag; the
// writers show it over white as the window does and write the same file as without the flag.
TEST_P(EveryFormatTest, AlphaFlagChangesNothing) {
    Bitmap plain, flagged;
    testing::Paint(plain, 46, 46, [](int x, int y) {
        return testing::Bgrx{std::uint8_t(x * 5), std::uint8_t(y * 5), std::uint8_t(x + y),
                             std::uint8_t(x * 37 + y * 91)};
    });
    flagged.Create(46, 46, true);
    std::copy(plain.Bits(), plain.Bits() + plain.BytesPerLine() * 46, flagged.Bits());
    ASSERT_TRUE(flagged.HasAlpha());
    const auto encoder = testing::WriterOf(GetParam().format);
    EXPECT_EQ(testing::Encoded(encoder->Encode(flagged)), testing::Encoded(encoder->Encode(plain)));
}

TEST_P(EveryFormatTest, PictureIsOnlyRead) {
    Bitmap picture;
    testing::PaintGradient(picture, 33, 35, 0x5A);
    const Bytes before(picture.Bits(), picture.Bits() + picture.BytesPerLine() * 35);
    ASSERT_TRUE(testing::WriterOf(GetParam().format)->Encode(picture));
    EXPECT_EQ(Bytes(picture.Bits(), picture.Bits() + picture.BytesPerLine() * 35), before);
}

TEST_P(EveryFormatTest, FileHoldsExactlyTheEncodedBytes) {
    Bitmap picture;
    testing::PaintGradient(picture, 20, 9);
    testing::TempFolder folder;
    const auto encoder = testing::WriterOf(GetParam().format);
    ASSERT_TRUE(encoder->EncodeToFile(folder / "out", picture));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out"});
    EXPECT_EQ(testing::ReadFileBytes(folder / "out"), testing::Encoded(encoder->Encode(picture)));
}

TEST_P(EveryFormatTest, EmptyPictureIsRefusedExceptAsBmp) {
    for (auto [width, height] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " by " + std::to_string(height));
        Bitmap empty;
        empty.Create(width, height);
        const auto encoder = testing::WriterOf(GetParam().format);
        if (GetParam().format == ImageFormat::Bmp) {
            EXPECT_EQ(testing::Encoded(encoder->Encode(empty)).size(), 54u);
            continue;
        }
        // The picture's own size, not "0 by 0", when only one side is zero.
        EXPECT_EQ(testing::FailureOf(encoder->Encode(empty)),
                  (Error{ErrorCode::Refused, "The picture is empty (" + std::to_string(width) +
                                                 " by " + std::to_string(height) +
                                                 " pixels): there is nothing to save as " +
                                                 GetParam().name + "."}));
    }
}

TEST(MakeEncoder, AValueThatNamesNoFormatHasNoWriter) {
    const Result<std::unique_ptr<Encoder>> writer = MakeEncoder(ImageFormat(4));
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().code, ErrorCode::Refused);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EveryFormatTest,
    ::testing::Values(FormatCase{"BMP", ImageFormat::Bmp, {'B', 'M'}},
                      FormatCase{"JPEG", ImageFormat::Jpeg, {0xFF, 0xD8, 0xFF}},
                      FormatCase{"PNG", ImageFormat::Png, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}},
                      FormatCase{"TIFF", ImageFormat::Tiff, {'I', 'I', 42, 0}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

}  // namespace
}  // namespace bitloom
