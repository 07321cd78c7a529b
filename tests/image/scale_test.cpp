#include <bitloom/alpha.h>
#include <bitloom/scale.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace bitloom {
namespace {

// A picture whose every pixel is unique: blue = x, green = y, red = x ^ y, byte 3 = 200.
void MakeGradient(int width, int height, Bitmap& bitmap, bool alpha = false) {
    bitmap.Create(width, height, alpha);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.Line(y) + 4 * x;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x ^ y);
            p[3] = 200;
        }
    }
}

std::array<std::uint8_t, 4> PixelAt(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.Line(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

struct NearestCase {
    int factor;
    int width;
    int height;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.width << " by " << c.height << " times " << c.factor;
}

class ScaleNearestTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(ScaleNearestTest, EverySourcePixelBecomesAFullBlock) {
    const NearestCase c = GetParam();
    Bitmap in, out;
    MakeGradient(c.width, c.height, in, true);
    ASSERT_TRUE(ScaleNearest(in, c.factor, out));
    ASSERT_EQ(out.Width(), c.width * c.factor);
    ASSERT_EQ(out.Height(), c.height * c.factor);
    EXPECT_TRUE(out.HasAlpha());
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            ASSERT_EQ(PixelAt(out, x, y), PixelAt(in, x / c.factor, y / c.factor))
                << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaleNearestTest,
                         ::testing::Values(NearestCase{1, 7, 5}, NearestCase{3, 7, 5},
                                           NearestCase{16, 7, 5}, NearestCase{3, 1, 1},
                                           NearestCase{16, 95, 64}));

// A refused scaling says why with its code and leaves the picture it was to replace as it was.
TEST(ScaleNearest, RefusesFactorsOutsideOneToSixteen) {
    Bitmap in, out;
    MakeGradient(2, 2, in);
    MakeGradient(5, 3, out);
    for (int factor : {-1, 0, 17, 1000}) {
        const Result<void> scaled = ScaleNearest(in, factor, out);
        ASSERT_FALSE(scaled) << factor;
        EXPECT_EQ(scaled.error().code, ErrorCode::Refused) << factor;
        EXPECT_EQ(out.Width(), 5);
        EXPECT_EQ(out.Height(), 3);
    }
}

// Fitting a small picture into a large box may take any factor; the size limit still holds.
TEST(EnlargeNearest, TakesFactorsBeyondSixteenWithinThePictureSizeLimit) {
    Bitmap in, out, expected;
    MakeGradient(3, 2, in);
    ASSERT_TRUE(EnlargeNearest(in, 20, out));
    ASSERT_EQ(out.Width(), 60);
    ASSERT_EQ(out.Height(), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(std::memcmp(out.Line(y) + 4 * x, in.Line(y / 20) + 4 * (x / 20), 4), 0)
                << x << "," << y;
    // 3 by 2 pixels 2000 times over is 6000 by 4000: more than a picture may hold.
    const Error tooLarge{ErrorCode::TooLarge, "Out of memory creating bitmap."};
    struct Case {
        int factor;
        ErrorCode code;
    };
    for (const Case& c : {Case{0, ErrorCode::Refused}, Case{-3, ErrorCode::Refused},
                          Case{2000, ErrorCode::TooLarge}}) {
        const Result<void> enlarged = EnlargeNearest(in, c.factor, out);
        ASSERT_FALSE(enlarged) << c.factor;
        EXPECT_EQ(enlarged.error().code, c.code) << c.factor;
        const Result<void> checked = CheckEnlargement(in, c.factor);
        ASSERT_FALSE(checked) << c.factor;
        EXPECT_EQ(checked.error(), enlarged.error()) << c.factor;
        EXPECT_EQ(out.Width(), 60) << "the picture was replaced";
    }
    EXPECT_EQ(EnlargeNearest(in, 2000, out).error(), tooLarge);
    EXPECT_TRUE(CheckEnlargement(in, 1000));
}

TEST(ScaleNearest, EmptyPictureStaysEmpty) {
    Bitmap in, out;
    MakeGradient(3, 3, out);
    ASSERT_TRUE(ScaleNearest(in, 4, out));
    EXPECT_TRUE(out.Empty());
}

struct FitCase {
    int width;
    int height;
    int box;
    FitSize expected;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << " by " << c.height << " into " << c.box;
}

class FitIntoBoxTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitIntoBoxTest, LargestWholeMultipleOrProportionalReduction) {
    const FitCase c = GetParam();
    const FitSize size = FitIntoBox(c.width, c.height, c.box);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
    EXPECT_EQ(size.factor, c.expected.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitIntoBoxTest,
    ::testing::Values(FitCase{16, 16, 128, {128, 128, 8}},  // exact multiple
                      FitCase{46, 46, 128, {92, 92, 2}},    // 3 x 46 would be 138
                      FitCase{46, 23, 128, {92, 46, 2}},    // the longer side decides
                      FitCase{23, 46, 128, {46, 92, 2}},
                      FitCase{200, 200, 128, {128, 128, 0}},  // reduction
                      FitCase{200, 100, 128, {128, 64, 0}}, FitCase{100, 200, 128, {64, 128, 0}},
                      FitCase{200, 1, 128, {128, 1, 0}},      // never below one pixel
                      FitCase{128, 128, 128, {128, 128, 1}},  // already fits exactly
                      FitCase{0, 10, 128, {0, 0, 0}}));

TEST(ScaleToFit, EnlargesByNearestNeighbour) {
    Bitmap in, out;
    MakeGradient(46, 30, in);
    ASSERT_TRUE(ScaleToFit(in, 128, out));
    ASSERT_EQ(out.Width(), 92);
    ASSERT_EQ(out.Height(), 60);
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x)
            ASSERT_EQ(PixelAt(out, x, y), PixelAt(in, x / 2, y / 2));
    }
}

TEST(ScaleToFit, ReducesByAveragingTheCoveredArea) {
    // 200 x 200 checks of black and white pixels: every new pixel covers black and white in
    // about equal parts, so all come out near mid grey, never pure black or white.
    Bitmap in, out;
    in.Create(200, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const std::uint8_t v = ((x + y) % 2) ? 255 : 0;
            std::uint8_t* p = in.Line(y) + 4 * x;
            p[0] = p[1] = p[2] = v;
        }
    }
    ASSERT_TRUE(ScaleToFit(in, 128, out));
    ASSERT_EQ(out.Width(), 128);
    ASSERT_EQ(out.Height(), 128);
    EXPECT_FALSE(out.HasAlpha());
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const auto p = PixelAt(out, x, y);
            ASSERT_GE(p[0], 64) << x << "," << y;
            ASSERT_LE(p[0], 191) << x << "," << y;
        }
    }
}

TEST(ScaleToFit, ReductionOfAUniformPictureIsExact) {
    // Whole-number sums: a single colour and alpha come out unchanged, with the alpha flag.
    Bitmap in, out;
    in.Create(300, 150, true);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 300; ++x) StoreOverWhite(in.Line(y) + 4 * x, 10, 120, 250, 77);
    }
    ASSERT_TRUE(ScaleToFit(in, 128, out));
    ASSERT_EQ(out.Width(), 128);
    ASSERT_EQ(out.Height(), 64);
    EXPECT_TRUE(out.HasAlpha());
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) ASSERT_EQ(PixelAt(out, x, y), PixelAt(in, 0, 0));
    }
}

TEST(ScaleToFit, TransparentHalfAveragesTowardsWhiteNotBlack) {
    // Two opaque red pixels and a transparent one, reduced to two: the right new pixel covers
    // half a red pixel and the transparent one, so it is red at a third of full alpha; its
    // colour does not drift towards the transparent pixel's.
    Bitmap in, out;
    in.Create(3, 1, true);
    StoreOverWhite(in.Line(0) + 0, 255, 0, 0, 255);
    StoreOverWhite(in.Line(0) + 4, 255, 0, 0, 255);
    StoreOverWhite(in.Line(0) + 8, 0, 0, 0, 0);
    ASSERT_TRUE(ScaleToFit(in, 2, out));
    ASSERT_EQ(out.Width(), 2);
    ASSERT_EQ(out.Height(), 1);
    const auto right = StraightRgba(out, 1, 0);
    EXPECT_EQ(right[0], 255);
    EXPECT_LE(right[1], 1);
    EXPECT_EQ(right[3], 85);
    EXPECT_EQ(StraightRgba(out, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(ScaleToFit, RefusesAnEmptyBoxAndAnEnlargementTooLargeToMake) {
    Bitmap in, out;
    MakeGradient(2, 2, in);
    for (const int box : {0, -1}) {
        const Result<void> fitted = ScaleToFit(in, box, out);
        ASSERT_FALSE(fitted) << box;
        EXPECT_EQ(fitted.error().code, ErrorCode::Refused) << box;
    }
    // 2 by 2 pixels fitted into a box of 10,000 would be 10,000 pixels square.
    const Result<void> fitted = ScaleToFit(in, 10000, out);
    ASSERT_FALSE(fitted);
    EXPECT_EQ(fitted.error(), (Error{ErrorCode::TooLarge, "Out of memory creating bitmap."}));
    EXPECT_TRUE(out.Empty());
}

}  // namespace
}  // namespace bitloom
