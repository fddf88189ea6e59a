#include "wordlist/pack_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_chunks.h"

// A worker codes each chunk on its own, its first word against no word at all, so that its
// first record is a whole word. The pass's thread then takes the chunks in file order: it
// codes that first word again against the last word kept before the chunk, gathers the
// records, flushes them in the very blocks the one-thread loop writes, and moves the counter
// where that loop moves it.

namespace {

// A chunk of the one output: its coder and the records it codes them into.
struct PackChunk : LineChunk {
  LineCoder Coder;
  std::string Records;
  std::vector<size_t> RecordsEnds;  // where each piece's records end in Records
};

// A worker's job.
void CodeChunk(PackChunk& chunk) {
  LineCoder& coder = chunk.Coder;
  PackOutput& output = coder.Output;
  std::memset(output.Words.data(), 0, output.Words.size());
  output.State.ShortPrev = 0;
  StartCounting(output.State);
  coder.Rules.Counts = LineCounts{};
  coder.NotUtf8 = NotUtf8Lines{};
  coder.Rules.FirstLine = chunk.FirstLine;
  chunk.Records.clear();
  chunk.RecordsEnds.resize(chunk.Pieces.size());
  const auto keep = [&] {
    chunk.Records.append(output.Records.data(), output.State.Gathered);
    output.State.Gathered = 0;
  };
  struct Steps {
    PackChunk& Chunk;
    LineCoder& Coder;
    decltype(keep)& Keep;
    int64_t WholeLines(std::string_view bytes, size_t& taken) { return PackWholeLines(Coder, bytes, taken); }
    bool Filled() const { return Coder.Output.State.Gathered >= OutputBlock; }
    void ReadLine(std::string_view line) { PackReadLine(Coder, line); }
    void EndPiece(size_t index) {
      Keep();
      Chunk.RecordsEnds[index] = Chunk.Records.size();
    }
  };
  CodePieces(chunk, coder, Steps{chunk, coder, keep});
}

using PackPipeline = LinePipeline<PackChunk>;

// Gathers a coded chunk into the output, its first word coded again against the last word kept
// before it, and counts its lines. False when a write failed.
bool GatherChunk(Conversion& conversion, PackOutput& output, PackPipeline& pipeline, const PackChunk& chunk) {
  const PackOutput& coded = chunk.Coder.Output;
  const size_t length = output.Length;
  LineState& state = output.State;
  std::string_view records(chunk.Records);
  std::string first;  // the first record, coded again
  const bool wrote = coded.State.Kept != 0;
  conversion.Dropped += chunk.Coder.Rules.Counts;
  // The lines of the chunks before it are counted, or wait for the end of their window.
  conversion.NotUtf8.Add(chunk.Coder.NotUtf8, conversion.ProgressCount + pipeline.WindowLines);
  conversion.Dropped.NoWord += coded.State.Blank;
  state.Kept += coded.State.Kept;
  state.Repeated += coded.State.Repeated;
  if (wrote) {
    // The chunk's first record is a whole word: its marker and the word.
    first.resize(length + 1 + ChunkSlack);
    records.copy(state.Token, length, 1);
    if (IsShortWord(length)) {
      uint64_t value = 0;
      std::memcpy(&value, state.Token, sizeof value);
      value &= LowBytes(length);
      first.resize(EncodeShortWord(value, state.ShortPrev, length, first.data()));
      state.ShortPrev = coded.State.ShortPrev;
    } else {
      first.resize(EncodeWordInto(state.Token, state.Prev, length, first.data()));
      std::memcpy(state.Prev, coded.State.Prev, length);
    }
    // The chunk began with the word that the one before ended with.
    if (first.empty()) {
      --state.Kept;
      ++state.Repeated;
    }
  }
  DosLibrary& dos = *conversion.Dos;
  size_t from = 0;
  return GatherPieces(conversion, pipeline, chunk, [&](size_t index, const LinePiece&) {
    std::string_view own = records.substr(from, chunk.RecordsEnds[index] - from);
    if (from == 0 && wrote && !own.empty()) {
      own.remove_prefix(1 + length);
      if (!GatherRecords(dos, conversion.OutputHandle, conversion.Counted.Bytes, output, first)) return false;
    }
    from = chunk.RecordsEnds[index];
    return GatherRecords(dos, conversion.OutputHandle, conversion.Counted.Bytes, output, own);
  });
}

}  // namespace

void PackOnWorkers(Conversion& conversion, LineCoder& coder) {
  PackOutput& output = coder.Output;
  PackPipeline pipeline(conversion, std::min(conversion.Workers, MostWorkers), [&] {
    auto chunk = std::make_unique<PackChunk>();
    // A chunk's coder starts with no word before it.
    chunk->Coder = StartLineCoder(static_cast<size_t>(conversion.WordLength), "", conversion.Options);
    chunk->Records.reserve(std::max<size_t>(conversion.ChunkBytes, 1) + OutputBlock + LineBufferSize);
    PackChunk* const coded = chunk.get();
    chunk->Job.Work = [coded] { CodeChunk(*coded); };
    return chunk;
  });
  const FedLines fed = FeedLines(conversion, pipeline, coder.Rules.FirstLine, [&](const PackChunk& chunk) {
    return GatherChunk(conversion, output, pipeline, chunk);
  });
  const auto failWriting = [&] { FailPass(conversion, DosErrorNumber(*conversion.Dos)); };
  if (fed.WriteFailed) return failWriting();
  if (!fed.ReadFailed) return EndPass(conversion, output);
  // What was gathered came from the lines before the failed read.
  if (!WriteGathered(conversion, output.Records, output.State.Gathered)) return failWriting();
  FailPass(conversion, fed.ReadFailure);
}
