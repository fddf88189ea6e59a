// The byte scanners in each of their forms: over the short lines of a word list, where a scan
// ends within its first 16 bytes, and over a long run that holds nothing to find, where the
// width of a step is all that counts. Then the record cutter over a GRIDLEX stream.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/bench_words.h"
#include "textutil/byte_scan.h"
#include "wordlist/gridlex_format.h"

namespace {

using FindBelow = const char* (*)(const char*, const char*, unsigned char);
using FindEnd = const char* (*)(const char*, const char*);

const char* ChosenBelow(const char* next, const char* end, unsigned char limit) {
  return FindByteBelow(next, end, limit);
}
const char* ChosenLineEnd(const char* next, const char* end) { return FindLineEnd(next, end); }

// False, with the benchmark marked skipped, when this machine cannot run the form.
bool CanRun(benchmark::State& state, bool wide) {
#if LEXPAK_HAVE_AVX2
  if (!wide || HasAvx2()) return true;
#else
  if (!wide) return true;
#endif
  state.SkipWithError("this processor has no AVX2");
  return false;
}

std::string WordList(std::size_t count) {
  std::string list;
  for (const std::string& word : BenchWords(count)) list += word + "\r\n";
  return list;
}

// Word by word, as the packing pass finds the end of each word: the scan runs to the end of
// the bytes read, and stops after the word.
void BM_FindByteBelowInLines(benchmark::State& state, FindBelow find, bool wide) {
  if (!CanRun(state, wide)) return;
  const std::string list = WordList(4096);
  const char* const end = list.data() + list.size();
  for (auto _ : state) {
    for (const char* next = list.data(); next < end;) next = find(next, end, 33) + 2;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}

void BM_FindLineEndInLines(benchmark::State& state, FindEnd find, bool wide) {
  if (!CanRun(state, wide)) return;
  const std::string list = WordList(4096);
  const char* const end = list.data() + list.size();
  for (auto _ : state) {
    for (const char* next = list.data(); next < end;) next = find(next, end) + 2;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}

// A block of 64 KiB with nothing to find: text after the words, or a long line.
void BM_FindByteBelowInLongRun(benchmark::State& state, FindBelow find, bool wide) {
  if (!CanRun(state, wide)) return;
  const std::string run(64 * 1024, 'W');
  for (auto _ : state) benchmark::DoNotOptimize(find(run.data(), run.data() + run.size(), 33));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(run.size()));
}

void BM_FindLineEndInLongRun(benchmark::State& state, FindEnd find, bool wide) {
  if (!CanRun(state, wide)) return;
  const std::string run(64 * 1024, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(find(run.data(), run.data() + run.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(run.size()));
}

BENCHMARK_CAPTURE(BM_FindByteBelowInLines, portable, FindByteBelowPortable, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLines, portable, FindLineEndPortable, false);
BENCHMARK_CAPTURE(BM_FindByteBelowInLongRun, portable, FindByteBelowPortable, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLongRun, portable, FindLineEndPortable, false);
#if LEXPAK_HAVE_SSE2
BENCHMARK_CAPTURE(BM_FindByteBelowInLines, sse2, FindByteBelowSse2, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLines, sse2, FindLineEndSse2, false);
BENCHMARK_CAPTURE(BM_FindByteBelowInLongRun, sse2, FindByteBelowSse2, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLongRun, sse2, FindLineEndSse2, false);
#endif
#if LEXPAK_HAVE_AVX2
BENCHMARK_CAPTURE(BM_FindByteBelowInLines, avx2, FindByteBelowAvx2, true);
BENCHMARK_CAPTURE(BM_FindLineEndInLines, avx2, FindLineEndAvx2, true);
BENCHMARK_CAPTURE(BM_FindByteBelowInLongRun, avx2, FindByteBelowAvx2, true);
BENCHMARK_CAPTURE(BM_FindLineEndInLongRun, avx2, FindLineEndAvx2, true);
#endif
BENCHMARK_CAPTURE(BM_FindByteBelowInLines, chosen, ChosenBelow, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLines, chosen, ChosenLineEnd, false);
BENCHMARK_CAPTURE(BM_FindByteBelowInLongRun, chosen, ChosenBelow, false);
BENCHMARK_CAPTURE(BM_FindLineEndInLongRun, chosen, ChosenLineEnd, false);

// The masks of the separators and line ends, 64 bytes at a time, over a word list: what the
// passes pay per span before they cut its lines or records from the bits.
void BM_LineMasksInLines(benchmark::State& state, LineMasks (*masks)(const char*)) {
  const std::string list = WordList(4096);
  const size_t spans = list.size() / 64;
  for (auto _ : state) {
    uint64_t any = 0;
    for (size_t i = 0; i < spans; ++i) {
      const LineMasks found = masks(list.data() + 64 * i);
      any ^= found.Separators ^ found.Returns ^ found.Feeds;
    }
    benchmark::DoNotOptimize(any);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(spans * 64));
}

BENCHMARK_CAPTURE(BM_LineMasksInLines, portable, LineMasksPortable);
#if LEXPAK_HAVE_SSE2
BENCHMARK_CAPTURE(BM_LineMasksInLines, sse2, LineMasksSse2);
#endif

// The record scanner of the unpacking pass, alone: a packed list cut into its records.
void BM_CutRecord(benchmark::State& state) {
  constexpr int16_t Length = 8;
  std::string stream;
  std::string prev(Length, ' ');
  std::string record(Length + 1 + 8, '\0');
  for (const std::string& word : BenchWords(4096)) {
    std::string roomy = word + std::string(8, '\0');
    stream.append(record.data(), EncodeWordInto(roomy.data(), prev.data(), Length, record.data()));
    prev = word;
  }
  stream += EndByte;
  RecordCutter cutter;
  StartRecord(cutter, Length);
  for (auto _ : state) {
    std::string_view rest = stream;
    std::string_view data;
    size_t used = 0;
    size_t records = 0;
    while (!rest.empty()) {
      const bool complete = CutRecord(cutter, rest, Length, data, used);
      rest.remove_prefix(used);
      if (!complete) break;
      records += data.size();
    }
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_CutRecord);

}  // namespace
