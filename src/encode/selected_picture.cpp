// Selected pictures made from the normal one: the glow ring and the darker picture.
#include <bitloom/encode.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace bitloom {
namespace {

constexpr int kGlowRadius = 3;

// How strong the ring is at a distance from the nearest opaque pixel: strongest next to the
// drawing, fading to nothing beyond the radius.
std::uint8_t GlowAlpha(double distance) {
    if (distance > kGlowRadius + 0.5) return 0;
    const double strength = 1.0 - (distance - 1.0) / (kGlowRadius + 0.5);
    return std::uint8_t(std::lround(std::clamp(strength, 0.0, 1.0) * 235));
}

// `top` drawn over `bottom`, both straight RGBA.
void Over(const std::uint8_t* top, const std::uint8_t bottom[4], std::uint8_t* out) {
    const double ta = top[3] / 255.0, ba = bottom[3] / 255.0;
    const double a = ta + ba * (1 - ta);
    for (int c = 0; c < 3; ++c) {
        const double v = a > 0 ? (top[c] * ta + bottom[c] * ba * (1 - ta)) / a : 0;
        out[c] = std::uint8_t(std::lround(v));
    }
    out[3] = std::uint8_t(std::lround(a * 255));
}

}  // namespace

RgbaImage GlowPicture(const RgbaImage& picture, const std::uint8_t colour[3]) {
    // The distance of each neighbour, worked out once rather than for every clear pixel.
    static const auto kDistances = [] {
        std::array<std::array<double, 2 * kGlowRadius + 1>, 2 * kGlowRadius + 1> table{};
        for (int dy = -kGlowRadius; dy <= kGlowRadius; ++dy)
            for (int dx = -kGlowRadius; dx <= kGlowRadius; ++dx)
                table[std::size_t(dy + kGlowRadius)][std::size_t(dx + kGlowRadius)] =
                    std::hypot(double(dx), double(dy));
        return table;
    }();
    RgbaImage out = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* pixel = picture.Pixel(x, y);
            if (pixel[3] == 255) continue;
            double nearest = kGlowRadius + 1;
            // The neighbourhood within the picture.
            const int top = std::max(y - kGlowRadius, 0);
            const int bottom = std::min(y + kGlowRadius, picture.height - 1);
            const int left = std::max(x - kGlowRadius, 0);
            const int right = std::min(x + kGlowRadius, picture.width - 1);
            for (int ny = top; ny <= bottom; ++ny) {
                const std::uint8_t* row = picture.Pixel(0, ny);
                const auto& distances = kDistances[std::size_t(ny - y + kGlowRadius)];
                for (int nx = left; nx <= right; ++nx) {
                    if (row[std::size_t(nx) * 4 + 3] < kOpaqueFrom) continue;
                    nearest = std::min(nearest, distances[std::size_t(nx - x + kGlowRadius)]);
                }
            }
            const std::uint8_t glow[4] = {colour[0], colour[1], colour[2], GlowAlpha(nearest)};
            if (glow[3] == 0) continue;
            Over(pixel, glow,
                 &out.rgba[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4]);
        }
    }
    return out;
}

RgbaImage DarkerPicture(const RgbaImage& picture) {
    RgbaImage out = picture;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            out.rgba[i + std::size_t(c)] = std::uint8_t(out.rgba[i + std::size_t(c)] * 2 / 3);
    }
    return out;
}

}  // namespace bitloom
