// Speed of the four image writers on icon-sized pictures: encoding in memory, and the whole
// write to a file (encoding, temporary file, sync and rename).
#include <bitloom/export.h>
#include <bitloom/scale.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using bitloom::ImageFormat;

// An icon-like picture: smooth shading with a blocky pattern of strong colours on top.
void PaintIconLike(bitloom::Bitmap& bitmap, int size) {
    bitmap.Create(size, size);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* pixel = bitmap.Line(y);
        for (int x = 0; x < size; ++x, pixel += 4) {
            const bool block = ((x / 6) + (y / 5)) % 3 == 0;
            pixel[0] = block ? 0xAA : std::uint8_t(y * 255 / size);
            pixel[1] = block ? 0x55 : std::uint8_t((x + y) * 127 / size);
            pixel[2] = block ? 0x00 : std::uint8_t(x * 255 / size);
            pixel[3] = 0;
        }
    }
}

void Encode(benchmark::State& state, ImageFormat format) {
    bitloom::Bitmap picture;
    PaintIconLike(picture, int(state.range(0)));
    const auto encoder = std::move(bitloom::MakeEncoder(format).value());
    std::size_t fileSize = 0;
    for (auto _ : state) {
        const auto bytes = encoder->Encode(picture);
        if (!bytes) {
            state.SkipWithError(bytes.error().message.c_str());
            return;
        }
        fileSize = bytes->size();
        benchmark::DoNotOptimize(bytes->data());
    }
    state.counters["file_bytes"] = double(fileSize);
    state.SetItemsProcessed(state.iterations());
}

void EncodeToFile(benchmark::State& state, ImageFormat format) {
    bitloom::Bitmap picture;
    PaintIconLike(picture, int(state.range(0)));
    const auto encoder = std::move(bitloom::MakeEncoder(format).value());
    std::string folder = (std::filesystem::temp_directory_path() / "bitloom-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string path = folder + "/picture";
    for (auto _ : state) {
        if (const bitloom::Result<void> written = encoder->EncodeToFile(path, picture); !written) {
            state.SkipWithError(written.error().message.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
}

#define BITLOOM_FORMAT_BENCHMARKS(name, format)                \
    BENCHMARK_CAPTURE(Encode, name, format)->Arg(46)->Arg(95); \
    BENCHMARK_CAPTURE(EncodeToFile, name, format)->Arg(46)->Arg(95)

BITLOOM_FORMAT_BENCHMARKS(bmp, ImageFormat::Bmp);
BITLOOM_FORMAT_BENCHMARKS(jpeg, ImageFormat::Jpeg);
BITLOOM_FORMAT_BENCHMARKS(png, ImageFormat::Png);
BITLOOM_FORMAT_BENCHMARKS(tiff, ImageFormat::Tiff);

// The converter's compact PNG of a 46-pixel picture enlarged range(0) times: with the
// enlarged picture made first and then written, or written row by row from the picture
// itself. Compare each with factor 1 of the same run: what an enlargement adds per picture.
// Eight colours in blocks (a palette file) or the icon-like shading (truecolour).
void PaintPlanarLike(bitloom::Bitmap& bitmap, int size) {
    bitmap.Create(size, size);
    for (int y = 0; y < size; ++y) {
        std::uint8_t* pixel = bitmap.Line(y);
        for (int x = 0; x < size; ++x, pixel += 4) {
            const int n = (x / 6 + y / 5) % 8;
            pixel[0] = std::uint8_t(n * 30), pixel[1] = std::uint8_t(255 - n * 30);
            pixel[2] = std::uint8_t(n * 17), pixel[3] = 0;
        }
    }
}

void EncodeEnlargedPng(benchmark::State& state, void (*paint)(bitloom::Bitmap&, int),
                       bool madeFirst) {
    bitloom::Bitmap picture;
    paint(picture, 46);
    const int factor = int(state.range(0));
    bitloom::PngEncoder encoder(
        bitloom::PngOptions{bitloom::PngAlpha::Drop, bitloom::PngLayout::Compact});
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        if (madeFirst) {
            bitloom::Bitmap enlarged;
            if (bitloom::EnlargeNearest(picture, factor, enlarged)) {
                if (auto encoded = encoder.Encode(enlarged)) bytes = std::move(*encoded);
            }
        } else {
            if (auto encoded = encoder.EncodeEnlarged(picture, factor)) bytes = std::move(*encoded);
        }
        if (bytes.empty()) {
            state.SkipWithError("the picture was not encoded");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(EncodeEnlargedPng, made_first_palette, PaintPlanarLike, true)->Arg(1)->Arg(5);
BENCHMARK_CAPTURE(EncodeEnlargedPng, as_written_palette, PaintPlanarLike, false)->Arg(1)->Arg(5);
BENCHMARK_CAPTURE(EncodeEnlargedPng, made_first_truecolour, PaintIconLike, true)->Arg(1)->Arg(5);
BENCHMARK_CAPTURE(EncodeEnlargedPng, as_written_truecolour, PaintIconLike, false)->Arg(1)->Arg(5);

}  // namespace

BENCHMARK_MAIN();
