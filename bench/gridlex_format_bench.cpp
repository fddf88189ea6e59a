// Front coding one word, and cutting a GRIDLEX byte stream back into rebuilt words.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/bench_words.h"
#include "wordlist/gridlex_format.h"

namespace {

constexpr int16_t Length = 8;

void BM_EncodeWord(benchmark::State& state) {
  const std::vector<std::string> words = BenchWords(static_cast<std::size_t>(state.range(0)));
  const std::string blanks(Length, ' ');
  for (auto _ : state) {
    const std::string* prev = &blanks;
    for (const std::string& word : words) {
      std::string record = EncodeWord(word, *prev, Length);
      benchmark::DoNotOptimize(record);
      prev = &word;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_EncodeWord)->Arg(4096);

// The packed form of the words, as the packing pass writes it.
std::string PackedWords(std::size_t count) {
  std::string file;
  std::string prev(Length, ' ');
  for (const std::string& word : BenchWords(count)) {
    const std::string record = EncodeWord(word, prev, Length);
    if (!record.empty()) {
      file += record;
      prev = word;
    }
  }
  file += EndByte;
  return file;
}

void BM_CutRecordByteAndRebuildWord(benchmark::State& state) {
  const std::string file = PackedWords(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    RecordCutter cutter;
    StartRecord(cutter, Length);
    std::string prevDecoded;
    for (const char byte : file) {
      if (CutRecordByte(cutter, static_cast<unsigned char>(byte), Length)) {
        if (cutter.DataCount > 0) {
          prevDecoded = RebuildWord(std::string(RecordData(cutter)), prevDecoded, Length);
        }
        StartRecord(cutter, Length);
      }
    }
    benchmark::DoNotOptimize(prevDecoded);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_CutRecordByteAndRebuildWord)->Arg(4096);

}  // namespace
