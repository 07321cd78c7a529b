// Making pictures larger or smaller for thumbnails, web pages and zooming. Pixels keep the
// bitmap's layout: colour drawn over white in bytes 0 to 2, alpha in byte 3 when the picture
// has alpha (see alpha.h); the result has the source's alpha flag.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/result.h>

namespace bitloom {

// Factors ScaleNearest accepts.
inline constexpr int kMinScaleFactor = 1;
inline constexpr int kMaxScaleFactor = 16;

// Recreates `out` as `in` enlarged `factor` times in both directions, each source pixel
// becoming a factor by factor block (nearest neighbour). `in` and `out` must be different
// bitmaps. Fails with Refused for a factor outside 1 to 16, and TooLarge ("Out of memory
// creating bitmap.") when the result would be larger than a bitmap may be; `out` is then
// left as it was.
Result<void> ScaleNearest(const Bitmap& in, int factor, Bitmap& out);

// ScaleNearest for any factor of at least 1, as fitting a small picture into a large box may
// need. Fails with Refused for a factor below 1, and TooLarge as ScaleNearest does.
Result<void> EnlargeNearest(const Bitmap& in, int factor, Bitmap& out);

// The failure EnlargeNearest would give, without making the enlarged picture, for a writer
// that makes its rows one at a time.
Result<void> CheckEnlargement(const Bitmap& in, int factor);

// The size a picture of width by height pixels takes when fitted into a box of `box` by `box`
// pixels: the largest whole multiple that fits, or, when even the picture itself is larger
// than the box, the reduction that makes its longer side `box` (the other side rounded, at
// least one pixel). An empty picture stays empty.
struct FitSize {
    int width = 0;
    int height = 0;
    int factor = 0;  // the whole multiple, or 0 for a reduction
};
FitSize FitIntoBox(int width, int height, int box);

// Recreates `out` as `in` fitted into a box of `box` by `box` pixels (FitIntoBox): enlarged by
// nearest neighbour, or reduced smoothly, each new pixel the average of the area it covers.
// Averaging the stored over-white colours and the alpha gives the same picture as averaging
// premultiplied colours, so transparent edges do not darken. `in` and `out` must be different
// bitmaps. Fails with Refused for a box below 1, and TooLarge when the result would be
// larger than a bitmap may be.
Result<void> ScaleToFit(const Bitmap& in, int box, Bitmap& out);

}  // namespace bitloom
