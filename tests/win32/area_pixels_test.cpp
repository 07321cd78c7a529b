// What a picture area of the Windows window shows: the checkerboard moves with a panned
// picture, so its squares stay under the same picture pixels, as in the Linux window.
#include "area_pixels.h"

#include <gtest/gtest.h>

namespace bitloom {
namespace {

TEST(AreaPixels, TheCheckerboardMovesWithThePannedPicture) {
    // Four pixels across at 16 times: 64 by 16 in an area of 32 by 32, so the lower half of
    // the area is background and the picture can move 32 pixels left.
    Bitmap picture;
    picture.Create(4, 1);
    constexpr int kSide = 32;
    const auto at = [](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[std::size_t(y) * kSide + std::size_t(x)];
    };
    const auto still = AreaPixels(picture, 16, Background::Checkerboard, kSide, kSide, {0, 0});
    const auto moved = AreaPixels(picture, 16, Background::Checkerboard, kSide, kSide, {8, 0});
    // The squares differ across a square's side, so the comparison below means something.
    ASSERT_NE(at(still, 0, 20), at(still, kCheckerSquare, 20));
    for (int x = 0; x + 8 < kSide; ++x) {
        EXPECT_EQ(at(moved, x, 20), at(still, x + 8, 20)) << x;
        EXPECT_EQ(at(moved, x, 31), at(still, x + 8, 31)) << x;
    }
    // The white background has no squares to move.
    const auto white = AreaPixels(picture, 16, Background::White, kSide, kSide, {8, 0});
    EXPECT_EQ(at(white, 0, 20), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace bitloom
