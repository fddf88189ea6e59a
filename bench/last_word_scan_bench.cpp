// The scan that finds a chunk's last word from its end, over a chunk of a packed sorted list as
// unpacking on workers cuts it: the bytes per second to set beside the record cutter's. All
// its words share their first letter, as in a chunk of a long list, so no record brings the
// whole word and the scan goes back to the chunk's start.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_words.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/last_word_scan.h"

namespace {

void BM_LastWordOnPlaceholder(benchmark::State& state) {
  constexpr size_t Length = 9;
  std::string chunk;
  std::string prev(Length, ' ');
  std::string record(Length + 1 + 8, '\0');
  for (const std::string& word : BenchWords(static_cast<size_t>(state.range(0)))) {
    std::string roomy = "A" + word + std::string(8, '\0');
    chunk.append(record.data(), EncodeWordInto(roomy.data(), prev.data(), Length, record.data()));
    prev = "A" + word;
  }
  // As the pass hands it over: in pieces of the 64 KiB blocks it was read in.
  std::vector<std::string_view> parts;
  for (size_t at = 0; at < chunk.size(); at += 64 * 1024)
    parts.push_back(std::string_view(chunk).substr(at, 64 * 1024));
  for (auto _ : state) benchmark::DoNotOptimize(LastWordOnPlaceholder(parts, Length, 1));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(chunk.size()));
}
BENCHMARK(BM_LastWordOnPlaceholder)->Arg(40000);

}  // namespace
