// Reading what the encoders wrote back through Bitloom's own reader, and the pictures the
// tests start from.
#pragma once

#include "recording_owner.h"

#include <bitloom/alpha.h>
#include <bitloom/encode.h>
#include <bitloom/render.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace bitloom::testing {

using Bytes = std::vector<std::uint8_t>;

inline RgbaImage ToRgba(const Bitmap& bitmap) {
    RgbaImage out{bitmap.Width(), bitmap.Height(), {}};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const auto p = StraightRgba(bitmap, x, y);
            out.rgba.insert(out.rgba.end(), p.begin(), p.end());
        }
    return out;
}

inline void FromRgba(const RgbaImage& image, Bitmap& bitmap) {
    bitmap.Create(image.width, image.height, true);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            StoreOverWhite(bitmap.Line(y) + 4 * x, p[0], p[1], p[2], p[3]);
        }
}

struct ReadBack {
    RenderResult result;
    RgbaImage normal;
    RgbaImage selected;
    std::vector<std::string> messages;
};

// One layer of an icon as Bitloom's reader decodes it; classic pictures in `palette`.
inline ReadBack ReadLayer(const Bytes& icon, IconLayer layer,
                          std::optional<Palette> palette = std::nullopt) {
    RecordingOwner owner;
    Bitmap normal, selected;
    RenderOptions options;
    options.layer = layer;
    options.paletteColours = palette;
    ReadBack back;
    back.result = RecordedRender(icon, options, owner, normal, selected);
    back.normal = ToRgba(normal);
    back.selected = ToRgba(selected);
    back.messages = owner.Texts();
    return back;
}

// The colour of each pixel a palette mapping gives, colour 0 for the transparent ones.
inline RgbaImage Coloured(const std::vector<std::uint8_t>& indices, const Palette& palette,
                          int width, int height) {
    RgbaImage out{width, height, {}};
    for (auto index : indices) {
        out.rgba.insert(out.rgba.end(), palette.rgb.begin() + 3 * index,
                        palette.rgb.begin() + 3 * index + 3);
        out.rgba.push_back(255);
    }
    return out;
}

// Pixels that differ: colours compared only where both are opaque, alpha everywhere within
// `alphaSlack` (the reader keeps colours drawn over white, which rounds partial alpha).
inline int Differences(const RgbaImage& a, const RgbaImage& b, int colourSlack = 0,
                       int alphaSlack = 0) {
    if (a.width != b.width || a.height != b.height) return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        bool differs = std::abs(int(a.rgba[i + 3]) - int(b.rgba[i + 3])) > alphaSlack;
        if (a.rgba[i + 3] != 0 && b.rgba[i + 3] != 0) {
            const int slack =
                (a.rgba[i + 3] == 255 && b.rgba[i + 3] == 255) ? colourSlack : colourSlack + 8;
            for (int c = 0; c < 3; ++c)
                differs |= std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > slack;
        }
        count += differs;
    }
    return count;
}

// The same picture with alpha made all or nothing, as kinds with one clear colour keep it.
inline RgbaImage Binarised(RgbaImage image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = image.rgba[i] < kOpaqueFrom ? 0 : 255;
    return image;
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The corpus's colour icons (palette or ARGB pictures), in a stable order, at most `limit`.
inline std::vector<std::filesystem::path> CorpusIcons(std::size_t limit,
                                                      const std::string& wanted = "FORM") {
    std::vector<std::filesystem::path> out;
    const std::filesystem::path root = BITLOOM_CORPUS_DIR;
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".info") continue;
        const Bytes bytes = ReadFileBytes(entry.path());
        if (bytes.size() < 2 || bytes[0] != 0xE3) continue;
        if (std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()) == bytes.end())
            continue;
        out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    if (out.size() > limit) {
        // An even spread over the whole collection, not only its first folder.
        std::vector<std::filesystem::path> spread;
        for (std::size_t i = 0; i < limit; ++i) spread.push_back(out[i * out.size() / limit]);
        out = spread;
    }
    return out;
}

// A picture of `colours` distinct opaque colours, each pixel its own colour in turn.
inline RgbaImage ManyColours(int width, int height, int colours) {
    RgbaImage out{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        const int c = i % colours;
        out.rgba.insert(out.rgba.end(), {std::uint8_t(c * 37 % 256), std::uint8_t(c * 11 % 256),
                                         std::uint8_t((c * 101 + c / 7) % 256), 255});
    }
    return out;
}

// A disc on a clear background with a soft edge: opaque, partly clear and clear pixels.
inline RgbaImage Disc(int size) {
    RgbaImage out{size, size, {}};
    const double r = size / 2.0 - 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - size / 2.0 + 0.5, y - size / 2.0 + 0.5);
            const double a = std::clamp(r - d + 0.5, 0.0, 1.0);
            out.rgba.insert(out.rgba.end(), {std::uint8_t(40 + x * 4), std::uint8_t(200 - y * 3),
                                             std::uint8_t(90), std::uint8_t(a * 255)});
        }
    return out;
}

}  // namespace bitloom::testing
