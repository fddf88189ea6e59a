// Upper-casing: UpperIntl on a line, and eight bytes at once in a value as the passes case
// every word.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "textutil/cp437_text.h"
#include "textutil/upper_intl_map.h"

namespace {

void BM_UpperIntl(benchmark::State& state) {
  // A word line, and a long line with accented letters.
  const std::string line = state.range(0) == 0 ? std::string("abacuses") : std::string(200, '\x84') + "word list";
  for (auto _ : state) {
    std::string upper = UpperIntl(line);
    benchmark::DoNotOptimize(upper);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_UpperIntl)->Arg(0)->Arg(1);

void BM_UpperIntlChunk(benchmark::State& state) {
  // Eight ASCII letters, and eight with an accented one among them.
  uint64_t chunk = 0;
  std::memcpy(&chunk,
              state.range(0) == 0 ? "abacuses"
                                  : "ab\x84"
                                    "cuses",
              sizeof chunk);
  for (auto _ : state) {
    benchmark::DoNotOptimize(chunk);
    uint64_t upper = UpperIntlChunk(chunk);
    benchmark::DoNotOptimize(upper);
  }
  state.SetBytesProcessed(state.iterations() * 8);
}
BENCHMARK(BM_UpperIntlChunk)->Arg(0)->Arg(1);

}  // namespace
