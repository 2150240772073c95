// Nanoseconds per name for the pattern routines, on typical names and on a pathological pattern.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "patterns/FastStringUtils.h"
#include "patterns/WildcardMatch.h"

using namespace tavrix;

namespace {

// Gives 192 names, three shapes for each i, so the benchmarks that cycle through them report an
// average over mixed lengths, extensions and letter cases.
std::vector<Text> CameraNames() {
    std::vector<Text> names;
    for (int i = 0; i < 64; ++i) {
        names.push_back(FromUtf8("IMG_" + std::to_string(1000 + i) + ".JPG"));
        names.push_back(
            FromUtf8("Holiday 2019 - Beach day " + std::to_string(i) + " (edited).jpeg"));
        // Two-byte UTF-8 sequences put non-ASCII letters into a third of the names.
        names.push_back(FromUtf8("\xC3\x89t\xC3\xA9 \xC3\xA0 la plage - caf\xC3\xA9 " +
                                 std::to_string(i) + ".JPG"));
    }
    return names;
}

void BM_WildcardMatch(benchmark::State& state) {
    // Built before the loop because only the loop is timed.
    const auto names = CameraNames();
    const Text pattern = FromUtf8("*.jpg");
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WildcardMatch(names[k++ % names.size()], pattern, true));
    }
}
BENCHMARK(BM_WildcardMatch);

void BM_FindPatternParts(benchmark::State& state) {
    const auto names = CameraNames();
    const Text pattern = FromUtf8("*.JPG");
    // Declared outside the loop, so each call gets the same array with whatever the previous call
    // left in it.
    TSubStrPosArray parts;
    int32_t ms = 0;
    int32_t me = 0;
    size_t k = 0;
    for (auto _ : state) {
        // Bound once, since the call uses the name twice and k must advance by one per iteration.
        const Text& name = names[k++ % names.size()];
        benchmark::DoNotOptimize(FindPatternParts(
            ms, me, parts, name, pattern, static_cast<int32_t>(name.size()), true, 1, false, true));
    }
}
BENCHMARK(BM_FindPatternParts);

void BM_ReplaceByPattern(benchmark::State& state) {
    const auto names = CameraNames();
    const Text oldPattern = FromUtf8("*.JPG");
    const Text newPattern = FromUtf8("{$1}.jpeg");
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ReplaceByPattern(names[k++ % names.size()], oldPattern, newPattern, 0));
    }
}
BENCHMARK(BM_ReplaceByPattern);

void BM_ReplaceByPatternTwoStars(benchmark::State& state) {
    const Text name = FromUtf8("IMG_0001-edit.JPG");
    const Text oldPattern = FromUtf8("IMG*-*.JPG");
    const Text newPattern = FromUtf8("IMG{$2}--{$1}.JPG");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceByPattern(name, oldPattern, newPattern, 0));
}
BENCHMARK(BM_ReplaceByPatternTwoStars);

// Pathological: many '*' and a long name in which every piece occurs often, argument = name length.
Text LongName(int64_t n) {
    Text t;
    // Every seventh character is a 'b': n = 8 gives "aaaaaaba".
    for (int64_t i = 0; i < n; ++i) t.push_back(i % 7 == 6 ? U'b' : U'a');
    return t;
}
// No name from LongName contains 'c', so the match must fail, but only after the earlier pieces
// have found many possible places.
const Text kManyStars = FromUtf8("*a*b*a*b*a*b*a*b*a*b*a*b*a*b*a*b*c");

void BM_WildcardMatchPathological(benchmark::State& state) {
    const Text name = LongName(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(WildcardMatch(name, kManyStars, true));
    state.SetComplexityN(state.range(0));
}
// Runs lengths 64, 256, 1024 and 4096; Complexity() fits a growth curve to the times, using the N
// set after each loop.
BENCHMARK(BM_WildcardMatchPathological)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_ReplaceByPatternPathological(benchmark::State& state) {
    const Text name = LongName(state.range(0));
    const Text newPattern = FromUtf8("{$1}{$2}{$3}{$4}{$5}");
    // Unlike kManyStars this can match: at all four lengths the name starts and ends with 'a',
    // e.g. index 63 % 7 is 0.
    const Text oldPattern = FromUtf8("a*b*a*b*a");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceByPattern(name, oldPattern, newPattern, 0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceByPatternPathological)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace

BENCHMARK_MAIN();
