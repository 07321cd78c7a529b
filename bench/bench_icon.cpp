// Decoding speed of the icon reader: a planar icon and a NewIcon, from memory and from a file.
#include <bitloom/icon.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "read_whole.h"

namespace {

std::string SamplePath(const char* name) {
    return std::string(BITLOOM_SAMPLES_DIR) + "/" + name;
}

void LoadFromMemory(benchmark::State& state, const char* name) {
    const auto bytes = bitloom::testing::ReadWhole(SamplePath(name));
    bitloom::Bitmap unselected, selected;
    bitloom::IconReader reader(unselected, selected);
    for (auto _ : state) {
        unselected.Clear();
        selected.Clear();
        benchmark::DoNotOptimize(reader.LoadIconData(bytes));
        benchmark::DoNotOptimize(unselected.Bits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void LoadFromFile(benchmark::State& state, const char* name) {
    const std::string path = SamplePath(name);
    bitloom::Bitmap unselected, selected;
    bitloom::IconReader reader(unselected, selected);
    for (auto _ : state) {
        unselected.Clear();
        selected.Clear();
        benchmark::DoNotOptimize(reader.LoadIconFile(path));
        benchmark::DoNotOptimize(unselected.Bits());
    }
}

BENCHMARK_CAPTURE(LoadFromMemory, planar_55x30x3, "planar-Eric_Gerard-New.info");
BENCHMARK_CAPTURE(LoadFromFile, planar_55x30x3, "planar-Eric_Gerard-New.info");
BENCHMARK_CAPTURE(LoadFromMemory, newicon_36x40, "NewIcons-new.info");
BENCHMARK_CAPTURE(LoadFromFile, newicon_36x40, "NewIcons-new.info");

}  // namespace

BENCHMARK_MAIN();
