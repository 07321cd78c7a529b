// What it costs to claim an output name as a run grows: the converter claims one name for each
// icon, so the time of a claim should barely grow from thousands of icons to a million.
#include "output_names.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using bitloom::cli::FolderIdentity;
using bitloom::cli::OutputClaims;

// Names as a collection gives them: about fifty icons to a folder.
std::vector<std::pair<FolderIdentity, std::string>> Names(std::int64_t count) {
    std::vector<std::pair<FolderIdentity, std::string>> names;
    names.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i)
        names.emplace_back(FolderIdentity{1, std::uint64_t(i / 50)}, "icon" + std::to_string(i));
    return names;
}

// Claims every name of a run of state.range(0) icons; the figure to compare between sizes is
// the time for each claim.
void ClaimRun(benchmark::State& state) {
    const auto names = Names(state.range(0));
    for (auto _ : state) {
        OutputClaims claims;
        for (const auto& [folder, name] : names)
            benchmark::DoNotOptimize(claims.Claim(folder, name));
        benchmark::DoNotOptimize(claims.Count());
    }
    state.counters["per_claim"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ClaimRun)->Arg(500)->Arg(20'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
