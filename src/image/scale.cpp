#include <bitloom/scale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bitloom {
namespace {

// Enlarges without checking the factor against the user-facing range; a factor below 1 and
// the bitmap's own size limit are still refused.
Result<void> Enlarge(const Bitmap& in, int factor, Bitmap& out) {
    if (Result<void> allowed = CheckEnlargement(in, factor); !allowed) return allowed;
    out.Create(in.Width() * factor, in.Height() * factor, in.HasAlpha());
    for (int y = 0; y < in.Height(); ++y) {
        const std::uint8_t* source = in.Line(y);
        std::uint8_t* first = out.Line(y * factor);
        for (int x = 0; x < in.Width(); ++x) {
            for (int k = 0; k < factor; ++k)
                std::memcpy(first + 4 * (x * factor + k), source + 4 * x, 4);
        }
        // The other rows of the block are copies of the first.
        for (int k = 1; k < factor; ++k)
            std::memcpy(out.Line(y * factor + k), first, out.BytesPerLine());
    }
    return {};
}

// One source pixel's share in one new pixel along an axis.
struct Share {
    int source;
    std::uint32_t weight;
};

// For each of `to` new pixels along an axis of `from` source pixels (to <= from): the source
// pixels it covers and by how much. In units where a source pixel is `to` long and a new one
// `from` long, so the weights of each new pixel add up to `from` and every share is whole.
std::vector<std::vector<Share>> AreaShares(int from, int to) {
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(to));
    for (int o = 0; o < to; ++o) {
        const std::uint64_t begin = std::uint64_t(o) * std::uint64_t(from);
        const std::uint64_t end = begin + std::uint64_t(from);
        for (std::uint64_t i = begin / std::uint64_t(to); i * std::uint64_t(to) < end; ++i) {
            const std::uint64_t sourceBegin = i * std::uint64_t(to);
            const std::uint64_t overlap =
                std::min(end, sourceBegin + std::uint64_t(to)) - std::max(begin, sourceBegin);
            if (overlap > 0) shares[std::size_t(o)].push_back({int(i), std::uint32_t(overlap)});
        }
    }
    return shares;
}

// Reduces by area averaging, first along rows, then along columns; sums stay whole numbers
// until the one rounding division at the end.
void Reduce(const Bitmap& in, int width, int height, Bitmap& out) {
    const auto across = AreaShares(in.Width(), width);
    const auto down = AreaShares(in.Height(), height);
    // Row sums, in units of in.Width() per new pixel: at most 255 x 4096, well within 32 bits.
    std::vector<std::uint32_t> rows(std::size_t(width) * std::size_t(in.Height()) * 4, 0);
    for (int y = 0; y < in.Height(); ++y) {
        const std::uint8_t* source = in.Line(y);
        std::uint32_t* sums = rows.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int o = 0; o < width; ++o) {
            for (const Share& share : across[std::size_t(o)]) {
                for (int c = 0; c < 4; ++c)
                    sums[4 * o + c] += source[4 * share.source + c] * share.weight;
            }
        }
    }
    out.Create(width, height, in.HasAlpha());
    const std::uint64_t area = std::uint64_t(in.Width()) * std::uint64_t(in.Height());
    for (int o = 0; o < height; ++o) {
        std::uint8_t* target = out.Line(o);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                std::uint64_t sum = 0;
                for (const Share& share : down[std::size_t(o)]) {
                    sum +=
                        std::uint64_t(
                            rows[(std::size_t(share.source) * std::size_t(width) + std::size_t(x)) *
                                     4 +
                                 std::size_t(c)]) *
                        share.weight;
                }
                target[4 * x + c] = std::uint8_t((sum + area / 2) / area);
            }
        }
    }
}

}  // namespace

Result<void> CheckEnlargement(const Bitmap& in, int factor) {
    if (factor < 1) return Error{ErrorCode::Refused, "enlargement factor must be at least 1"};
    const std::uint64_t width = std::uint64_t(in.Width()) * std::uint64_t(factor);
    const std::uint64_t height = std::uint64_t(in.Height()) * std::uint64_t(factor);
    // The bitmap's own words for a picture it will not make.
    if (!Bitmap::SizeAllowed(width, height))
        return Error{ErrorCode::TooLarge, "Out of memory creating bitmap."};
    return {};
}

Result<void> EnlargeNearest(const Bitmap& in, int factor, Bitmap& out) {
    return Enlarge(in, factor, out);
}

Result<void> ScaleNearest(const Bitmap& in, int factor, Bitmap& out) {
    if (factor < kMinScaleFactor || factor > kMaxScaleFactor)
        return Error{ErrorCode::Refused, "scale factor must be 1 to 16"};
    return Enlarge(in, factor, out);
}

FitSize FitIntoBox(int width, int height, int box) {
    if (width <= 0 || height <= 0 || box <= 0) return {};
    const int factor = std::min(box / width, box / height);
    if (factor >= 1) return {width * factor, height * factor, factor};
    // The longer side becomes the box; the other keeps the proportion, rounded to nearest.
    const auto proportional = [box](int side, int longer) {
        const std::uint64_t scaled =
            (2 * std::uint64_t(side) * std::uint64_t(box) + std::uint64_t(longer)) /
            (2 * std::uint64_t(longer));
        return int(std::max<std::uint64_t>(scaled, 1));
    };
    if (width >= height) return {box, proportional(height, width), 0};
    return {proportional(width, height), box, 0};
}

Result<void> ScaleToFit(const Bitmap& in, int box, Bitmap& out) {
    if (box < 1) return Error{ErrorCode::Refused, "box size must be at least 1"};
    const FitSize size = FitIntoBox(in.Width(), in.Height(), box);
    if (size.factor > 0) return Enlarge(in, size.factor, out);
    if (size.width == 0) {
        out.Create(0, 0, in.HasAlpha());
    } else {
        Reduce(in, size.width, size.height, out);
    }
    return {};
}

}  // namespace bitloom
