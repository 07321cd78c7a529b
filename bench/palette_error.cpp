// Colour error of classic pictures made from the corpus's colour pictures in MagicWB's eight
// colours: plain nearest colour against libimagequant's mapping without and with dithering.
// The error is CIE76 ΔE (the distance in CIE L*a*b*) between the source and the mapped
// picture over the opaque pixels, per pixel and after a 3 x 3 box blur of both, which is
// closer to what the eye sees of a dithered picture at its size.
//
//   bench_palette_error [CORPUS_DIR]
#include <bitloom/encode.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace bitloom;

std::array<double, 3> Lab(double r, double g, double b) {
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double lr = linear(r), lg = linear(g), lb = linear(b);
    const double x = (0.4124 * lr + 0.3576 * lg + 0.1805 * lb) / 0.95047;
    const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
    const double z = (0.0193 * lr + 0.1192 * lg + 0.9505 * lb) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(const double* a, const double* b) {
    const auto la = Lab(a[0], a[1], a[2]), lb = Lab(b[0], b[1], b[2]);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

// The picture's colours as doubles, optionally averaged over each pixel's 3 x 3 neighbours
// that are opaque.
std::vector<double> Colours(const RgbaImage& image, bool blur) {
    std::vector<double> out(std::size_t(image.width) * image.height * 3, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            const int r = blur ? 1 : 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
                    const std::uint8_t* p = image.Pixel(nx, ny);
                    if (p[3] < kOpaqueFrom) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++n;
                }
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(y) * image.width + x) * 3 + c] = n ? sum[c] / n : 0;
        }
    return out;
}

// The picture in the palette's colours a mapping gave it; a mapping that failed ends the
// measure, which would be of nothing.
RgbaImage Mapped(const RgbaImage& source, const Result<std::vector<std::uint8_t>>& mapping,
                 const Palette& palette) {
    if (!mapping) {
        std::fprintf(stderr, "mapping failed: %s\n", mapping.error().message.c_str());
        std::exit(1);
    }
    const std::vector<std::uint8_t>& indices = *mapping;
    RgbaImage out = source;
    for (std::size_t i = 0; i < indices.size(); ++i)
        for (int c = 0; c < 3; ++c) out.rgba[i * 4 + c] = palette.rgb[indices[i] * 3 + c];
    return out;
}

struct Sum {
    double pixel = 0, blurred = 0;
    double count = 0;
};

void Add(Sum& sum, const RgbaImage& source, const RgbaImage& mapped) {
    for (bool blur : {false, true}) {
        const auto a = Colours(source, blur), b = Colours(mapped, blur);
        for (std::size_t i = 0; i < a.size() / 3; ++i) {
            if (source.rgba[i * 4 + 3] < kOpaqueFrom) continue;
            (blur ? sum.blurred : sum.pixel) += DeltaE(&a[i * 3], &b[i * 3]);
            if (!blur) sum.count += 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "../shared/corpus";
    const Palette magicwb = NamedPalette(PaletteName::MagicWB);
    Sum nearest, plain, dithered;
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".info") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const std::string text(bytes.begin(), bytes.end());
        if (text.find("FORM") == std::string::npos) continue;  // colour pictures only
        const Result<RgbaImage> picture = IconPicture(bytes);
        if (!picture) continue;
        const RgbaImage& source = *picture;
        Add(nearest, source, Mapped(source, NearestColours(source, magicwb, 3), magicwb));
        Add(plain, source, Mapped(source, MapToPalette(source, magicwb, 3, Dither::Off), magicwb));
        Add(dithered, source,
            Mapped(source, MapToPalette(source, magicwb, 3, Dither::On), magicwb));
        ++pictures;
    }
    if (pictures == 0) {
        std::fprintf(stderr, "no colour icons under %s\n", root.string().c_str());
        return 1;
    }
    std::printf("%d colour pictures, %.0f opaque pixels, MagicWB's 8 colours\n", pictures,
                nearest.count);
    std::printf("%-34s %14s %18s\n", "mapping", "mean dE/pixel", "mean dE 3x3 blur");
    const auto row = [&](const char* name, const Sum& s) {
        std::printf("%-34s %14.2f %18.2f   (%.2f and %.2f of nearest)\n", name, s.pixel / s.count,
                    s.blurred / s.count, s.pixel / nearest.pixel, s.blurred / nearest.blurred);
    };
    row("nearest colour (RGB distance)", nearest);
    row("libimagequant, no dithering", plain);
    row("libimagequant, error diffusion", dithered);
    return 0;
}
