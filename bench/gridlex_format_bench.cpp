// Front coding one word, and cutting a GRIDLEX byte stream back into rebuilt words.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_words.h"
#include "wordlist/gridlex_format.h"

namespace {

// Both the size of a bench word and the width of a uint64_t: the copy of Length bytes into a value
// fills it exactly, and a larger Length would write past it.
constexpr int16_t Length = 8;

void BM_EncodeWord(benchmark::State& state) {
  // With 4096 words each span is 26^8 / 4096, about 51 million, while a step of the second letter
  // is 26^6, about 309 million, so neighbours usually share their first two letters and differ at
  // the third.
  const std::vector<std::string> words = BenchWords(static_cast<std::size_t>(state.range(0)));
  const std::string blanks(Length, ' ');
  for (auto _ : state) {
    // Points into words, which stays unchanged, so no copy of the previous word is timed.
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

// The forms the packing pass uses: a short word in a 64-bit value, and a word in buffers.
void BM_EncodeShortWord(benchmark::State& state) {
  const std::vector<std::string> words = BenchWords(static_cast<std::size_t>(state.range(0)));
  std::vector<uint64_t> values;
  for (const std::string& word : words) {
    uint64_t value = 0;
    std::memcpy(&value, word.data(), Length);
    values.push_back(value);
  }
  // Room for Length + 1 bytes a word and 8 to spare: 4096 * 9 + 8 = 36872. The records lie back to
  // back, as at grows by each returned size.
  std::string records(words.size() * (Length + 1) + 8, '\0');
  for (auto _ : state) {
    // Zero bytes match no letter, so the first word has no prefix in common with this start value.
    uint64_t prev = 0;
    size_t at = 0;
    for (const uint64_t word : values) {
      at += EncodeShortWord(word, prev, Length, records.data() + at);
      prev = word;
    }
    benchmark::DoNotOptimize(records.data());
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_EncodeShortWord)->Arg(4096);

void BM_EncodeWordInto(benchmark::State& state) {
  const std::vector<std::string> words = BenchWords(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> roomy;
  // Word and previous word both get 8 bytes of room after their letters; blanks below is Length +
  // 8 long for the same reason.
  for (const std::string& word : words) roomy.push_back(word + std::string(8, '\0'));
  std::string records(words.size() * (Length + 1) + 8, '\0');
  const std::string blanks(Length + 8, ' ');
  for (auto _ : state) {
    const char* prev = blanks.data();
    size_t at = 0;
    for (const std::string& word : roomy) {
      at += EncodeWordInto(word.data(), prev, Length, records.data() + at);
      prev = word.data();
    }
    benchmark::DoNotOptimize(records.data());
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_EncodeWordInto)->Arg(4096);

// The packed form of the words, as the packing pass writes it.
std::string PackedWords(std::size_t count) {
  std::string file;
  std::string prev(Length, ' ');
  for (const std::string& word : BenchWords(count)) {
    const std::string record = EncodeWord(word, prev, Length);
    // prev moves on only when a record was written, so that each record builds on the word the
    // reader rebuilt last.
    if (!record.empty()) {
      file += record;
      prev = word;
    }
  }
  file += EndByte;
  return file;
}

// Feeds the cutter single bytes; it returns true at the byte that completes a record, whose data
// then extends prevDecoded into the next word.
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
        // Comes after RecordData has been used, since it readies the same cutter for the next
        // record.
        StartRecord(cutter, Length);
      }
    }
    benchmark::DoNotOptimize(prevDecoded);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_CutRecordByteAndRebuildWord)->Arg(4096);

// The unpacking pass's way: whole records cut from a block, short words rebuilt in a value.
void BM_CutRecordAndRebuildShortWord(benchmark::State& state) {
  // The 8 added bytes keep the fixed eight-byte load below inside the string when a record near
  // the end has fewer data bytes; the view leaves them out, so they are neither cut nor counted.
  const std::string file = PackedWords(static_cast<std::size_t>(state.range(0))) + std::string(8, '\0');
  const std::string_view bytes(file.data(), file.size() - 8);
  for (auto _ : state) {
    RecordCutter cutter;
    StartRecord(cutter, Length);
    uint64_t word = 0;
    size_t size = 0;
    std::string_view rest = bytes;
    std::string_view data;
    size_t used = 0;
    while (!rest.empty()) {
      const bool complete = CutRecord(cutter, rest, Length, data, used);
      rest.remove_prefix(used);
      if (!complete) break;
      // A record without data leaves word and size as they are for the next one to build on.
      if (data.empty()) continue;
      uint64_t value;
      std::memcpy(&value, data.data(), sizeof value);
      // size goes in as the previous word's size and comes back as the new word's.
      word = RebuildShortWord(value, data.size(), word, size, Length, size);
    }
    benchmark::DoNotOptimize(word);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CutRecordAndRebuildShortWord)->Arg(4096);

}  // namespace
