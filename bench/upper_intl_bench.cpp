// Upper-casing a line the way the packing pass does for every line it reads.
#include <benchmark/benchmark.h>

#include <string>

#include "textutil/orblfunc.h"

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

}  // namespace
