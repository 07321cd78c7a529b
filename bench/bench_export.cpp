// Speed of the four image writers on icon-sized pictures: encoding in memory, and the whole
// write to a file (encoding, temporary file, sync and rename).
#include <bitloom/export.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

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
    const auto encoder = bitloom::MakeEncoder(format);
    std::size_t fileSize = 0;
    for (auto _ : state) {
        const auto bytes = encoder->Encode(picture);
        fileSize = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = double(fileSize);
    state.SetItemsProcessed(state.iterations());
}

void EncodeToFile(benchmark::State& state, ImageFormat format) {
    bitloom::Bitmap picture;
    PaintIconLike(picture, int(state.range(0)));
    const auto encoder = bitloom::MakeEncoder(format);
    std::string folder = (std::filesystem::temp_directory_path() / "bitloom-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string path = folder + "/picture";
    for (auto _ : state) {
        encoder->EncodeToFile(path, picture);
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

}  // namespace

BENCHMARK_MAIN();
