// Reading a level-table text: one line of a great many cells, then many short lines. The reader's work must grow
// with the text's length alone; re-scanning or copying the rest of a line for every cell grows with its square,
// which the fitted complexity shows as worse than O(N).

#include "foundation/CSVReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// `cells` single-letter cells on one line, then as many short lines as there are cells / 8.
std::string Table(int cells) {
    std::string content;
    for (int i = 0; i < cells; ++i) content += i % 2 == 0 ? "a," : "b|";
    content += "z\n";
    for (int i = 0; i < cells / 8; ++i) content += "m,1|s\r\n";
    return content;
}

void BM_ReadCSVData(benchmark::State& state) {
    const std::string content = Table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto rows = CSVReader::ReadCSVData(content, 0);
        benchmark::DoNotOptimize(rows);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(BM_ReadCSVData)->RangeMultiplier(4)->Range(1 << 12, 1 << 19)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
