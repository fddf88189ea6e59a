#include "wordlist/unpack_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/cache_lines.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_layout.h"
#include "wordlist/last_word_scan.h"
#include "wordlist/progress_counter.h"
#include "wordlist/record_decoder.h"
#include "wordlist/worker_crew.h"

// The pass's thread reads the file in the blocks a one-thread run reads, into a pool of blocks
// whose bytes the chunks take where they lie, and cuts the bytes into chunks where the cutter
// holds nothing (after a separator, or a whole number of WordLength bytes into a run of data).
// The crew rebuilds the chunks' words. The pass's thread gathers their lines in file order and
// makes every write, in the sizes a one-thread run writes: it flushes at the first line end
// past 64 KiB (OutputBlock).
//
// A chunk's words depend on the word rebuilt before it, and only through its first bytes.
// Rebuilt on a placeholder of WordLength bytes that no data byte can equal, the chunk's last
// word still begins with placeholder bytes exactly where it keeps bytes of the word before. A
// scan finds that last word from the chunk's end (wordlist/last_word_scan.h), looking only at
// the records that bring bytes no later record brings. So the word after each chunk follows
// from the one before by a copy, and the chunks are then rebuilt, written out and counted each
// on its own. A word before of fewer than WordLength bytes (a file that begins with suffix
// records) passes its bytes on by other rules: the chunk is then scanned by rebuilding it on
// that word when it is the oldest chunk in flight, and otherwise the chunk after it waits for
// the chunk's own rebuilding.

namespace {

constexpr char Placeholder = 1;

// How a one-worker run stands at the end of one of its read blocks.
struct BlockEnd {
  size_t Output = 0;   // bytes of the chunk's output written by then
  int64_t Cycles = 0;  // cycles of the chunk counted by then
};

// A block as read from the file, in the read's own buffer: the chunks take their bytes where
// they lie. It is read into again once no chunk holds bytes of it.
struct ReadBlock {
  std::string Bytes;
  int Holders = 0;              // chunks in flight with bytes of it
  bool HoldsUnchunked = false;  // it has bytes in no chunk yet
};

// Bytes of a chunk, in one block.
struct UnpackPiece {
  ReadBlock* Block = nullptr;
  std::string_view Bytes;
};

// A chunk: the pieces a worker scans and rebuilds as two jobs, and the lines it rebuilds.
struct UnpackChunk {
  std::vector<UnpackPiece> Pieces;  // in the order of the file; no piece crosses the end of a block
  int64_t Start = 0;                // the file position of the first piece's first byte
  bool FileEnd = false;             // the chunk ends the file: its last cycle finds the end
  std::string Before;               // the word rebuilt before the chunk, once known
  bool BeforeKnown = false;
  bool RebuildStarted = false;
  // The scan rebuilds the chunk on Before itself, rather than finding its last word on the
  // placeholder from its end: for a word before of fewer than WordLength bytes.
  bool ScanExact = false;
  std::string ScanLast;                 // the last word the scan found
  std::vector<std::string_view> Parts;  // the pieces' bytes, for the scan from the end
  std::string Output;
  std::vector<BlockEnd> BlockEnds;
  int64_t Cycles = 0;
  int64_t Words = 0;     // records that stood for a word
  int64_t Filtered = 0;  // of them, those the letter filter left out
  std::string After;     // the last word rebuilt
  CrewJob Scan;
  CrewJob Rebuild;
  // Kept with the chunk, which is used again, so that their buffers are made once a pass.
  RecordDecoder Scanner;
  RecordDecoder Builder;
};

// A worker's job that finds the word the next chunk is rebuilt on.
void ScanChunk(UnpackChunk& chunk) {
  if (!chunk.ScanExact) {
    chunk.Parts.clear();
    for (const UnpackPiece& piece : chunk.Pieces) chunk.Parts.push_back(piece.Bytes);
    chunk.ScanLast = LastWordOnPlaceholder(chunk.Parts, static_cast<size_t>(chunk.Scanner.WordLength), Placeholder);
    return;
  }
  RecordDecoder& decoder = chunk.Scanner;
  RestartDecoder(decoder, chunk.Before);
  for (const UnpackPiece& piece : chunk.Pieces) {
    std::string_view rest = piece.Bytes;
    while (!rest.empty()) rest.remove_prefix(DecodeRecords(decoder, rest));
  }
  chunk.ScanLast = DecodedWord(decoder);
}

// A worker's job that rebuilds the chunk's words into its lines.
void RebuildChunk(UnpackChunk& chunk, int64_t firstBlock, int64_t inputLength) {
  RecordDecoder& decoder = chunk.Builder;
  RestartDecoder(decoder, chunk.Before);
  // Its last word is needed only where the scan does not give it (WordAfterFromScan).
  decoder.SkipFailing =
      decoder.Querying && (chunk.ScanExact || chunk.Before.size() == static_cast<size_t>(decoder.WordLength));
  const auto keep = [&] {
    chunk.Output.append(decoder.Output.data(), decoder.State.Gathered);
    decoder.State.Gathered = 0;
  };
  int64_t at = chunk.Start;
  for (const UnpackPiece& piece : chunk.Pieces) {
    std::string_view bytes = piece.Bytes;
    while (!bytes.empty()) {
      bytes.remove_prefix(DecodeRecords(decoder, bytes));
      if (decoder.State.Gathered >= OutputBlock) keep();
    }
    at += static_cast<int64_t>(piece.Bytes.size());
    if ((at - firstBlock) % ReadBlockSize == 0 || at == inputLength) {
      chunk.BlockEnds.push_back({chunk.Output.size() + decoder.State.Gathered, decoder.State.Cycles});
    }
  }
  if (chunk.FileEnd) ++decoder.State.Cycles;
  keep();
  chunk.Cycles = decoder.State.Cycles;
  chunk.Words = decoder.State.Cycles - decoder.Empty - (chunk.FileEnd ? 1 : 0);
  chunk.Filtered = decoder.Filtered;
  chunk.After = DecodedWord(decoder);
  // The pass's thread reads into the blocks again: it finds them in no worker's caches.
  for (const UnpackPiece& piece : chunk.Pieces) DropCacheLines(piece.Bytes);
}

// Where the next chunk can end in the bytes of pieces (which begin where the cutter holds
// nothing), at or before limit: after the last separator, or as many whole words past it as
// fit. 0 when there is no such place.
size_t ChunkEnd(const std::vector<UnpackPiece>& pieces, size_t limit, size_t length) {
  size_t end = 0;  // of the piece that holds byte limit - 1
  size_t i = 0;
  while (end + pieces[i].Bytes.size() < limit) end += pieces[i++].Bytes.size();
  size_t run = limit;  // data bytes before limit since the last separator
  for (;;) {
    const std::string_view bytes = pieces[i].Bytes;
    size_t at = run - end;
    while (at > 0 && static_cast<unsigned char>(bytes[at - 1]) > 32) --at;
    run = end + at;
    if (at > 0 || i == 0) break;
    end -= pieces[--i].Bytes.size();
  }
  return run + (limit - run) / length * length;
}

// Rebuilding keeps up with the writes on a few workers; more would only wait, and waking a
// sleeping thread costs the pass's own thread more than the work it hands over.
constexpr size_t MostRebuilders = 4;

// Rebuilding a chunk takes a worker three to four times as long as writing its lines takes the
// pass's thread, which then waits for each chunk in turn as the workers finish them. Chunks of
// half the size a pass is given, with more of them in flight (about the same bytes), come out
// of the workers more evenly: the pass's thread waits less.
constexpr size_t RebuildChunkShare = 2;
constexpr size_t ChunksInFlightBeyondThreads = 6;

// The chunks in flight, the block pool they take their bytes from, the output gathered towards
// the next flush, and the crew.
struct UnpackPipeline {
  Conversion& Pass;
  const RecordDecoder Model;
  const size_t Length;
  const size_t ChunkBytes;
  const int64_t FirstBlock;
  std::deque<std::unique_ptr<UnpackChunk>> Chunks;  // cut and not yet written, in file order
  std::vector<std::unique_ptr<UnpackChunk>> Spare;  // written, to be used again
  std::vector<std::unique_ptr<ReadBlock>> Blocks;
  std::vector<ReadBlock*> FreeBlocks;
  std::vector<UnpackPiece> Unchunked;  // bytes read and in no chunk yet, from where the cutter holds nothing
  size_t UnchunkedBytes = 0;
  int64_t UnchunkedStart = 0;  // the file position of the first of them
  std::string WordBefore;      // the last word of the chunks written
  std::string Gathered;        // output gathered towards the next write
  int64_t OutputAt = 0;        // output bytes of the chunks written
  int64_t CyclesAt = 0;        // cycles of the chunks written
  int64_t ShownCycles = 0;     // the cycles at the last block end before the last write's end
  bool Failed = false;
  WorkerCrew Crew;  // last: ended before the chunks its jobs work on

  UnpackPipeline(Conversion& conversion)
      : Pass(conversion),
        Model(StartRecordDecoder(conversion)),
        Length(static_cast<size_t>(conversion.WordLength)),
        ChunkBytes(std::max(conversion.ChunkBytes / RebuildChunkShare, Length + 1)),
        FirstBlock(conversion.ReadPosition),
        UnchunkedStart(conversion.ReadPosition),
        Crew(std::min(conversion.Workers - 1, MostRebuilders)) {}
};

// Moves next past the block ends of chunk that lie before output byte end, and ShownCycles to
// the cycles at the last of them: the counter as a one-worker run leaves it when the write
// that ends at end fails, and what it may show once that write succeeds.
void CountBlockEndsBefore(UnpackPipeline& pipeline, const UnpackChunk& chunk, size_t& next, int64_t end) {
  while (next < chunk.BlockEnds.size() &&
         pipeline.OutputAt + static_cast<int64_t>(chunk.BlockEnds[next].Output) < end) {
    pipeline.ShownCycles = pipeline.CyclesAt + chunk.BlockEnds[next].Cycles;
    ++next;
  }
}

// A block to read into: one that no chunk holds bytes of any more, or a new one.
ReadBlock& FreeBlock(UnpackPipeline& pipeline) {
  if (pipeline.FreeBlocks.empty()) {
    pipeline.Blocks.push_back(std::make_unique<ReadBlock>());
    return *pipeline.Blocks.back();
  }
  ReadBlock& block = *pipeline.FreeBlocks.back();
  pipeline.FreeBlocks.pop_back();
  return block;
}

// Gives back the chunk's hold on its blocks; a block no chunk holds is read into again.
void ReleaseBlocks(UnpackPipeline& pipeline, UnpackChunk& chunk) {
  for (const UnpackPiece& piece : chunk.Pieces) {
    ReadBlock& block = *piece.Block;
    if (--block.Holders == 0 && !block.HoldsUnchunked) pipeline.FreeBlocks.push_back(&block);
  }
  chunk.Pieces.clear();
}

// Moves the counter up to cycles, when it shows fewer.
void ShowCyclesUpTo(UnpackPipeline& pipeline, int64_t cycles) {
  if (cycles > pipeline.Pass.ProgressCount) AdvanceProgress(pipeline.Pass, cycles - pipeline.Pass.ProgressCount);
}

// Writes bytes; when the write fails, ends the pass with the counter where a one-worker run
// leaves it.
bool Flush(UnpackPipeline& pipeline, std::string_view bytes) {
  DosLibrary& dos = *pipeline.Pass.Dos;
  DosWrite(dos, pipeline.Pass.OutputHandle, bytes);
  if (!DosFailed(dos)) return true;
  ShowCyclesUpTo(pipeline, pipeline.ShownCycles);
  FailPass(pipeline.Pass, DosErrorNumber(dos));
  pipeline.Failed = true;
  return false;
}

// Gathers a rebuilt chunk's lines into the output, flushed in the writes a one-worker run makes
// of them. False when a write failed.
bool GatherChunk(UnpackPipeline& pipeline, const UnpackChunk& chunk) {
  const std::string& output = chunk.Output;
  size_t next = 0;
  size_t at = 0;
  // A flush ends at the first line end past 64 KiB gathered.
  const auto lineEnd = [&](size_t from) { return from < output.size() ? output.find('\n', from) : std::string::npos; };
  if (!pipeline.Gathered.empty()) {
    const size_t found = lineEnd(OutputBlock - pipeline.Gathered.size() - 1);
    if (found == std::string::npos) {
      pipeline.Gathered += output;
      at = output.size();
    } else {
      at = found + 1;
      pipeline.Gathered.append(output, 0, at);
      CountBlockEndsBefore(pipeline, chunk, next, pipeline.OutputAt + static_cast<int64_t>(at));
      if (!Flush(pipeline, pipeline.Gathered)) return false;
      pipeline.Gathered.clear();
    }
  }
  while (at < output.size()) {
    const size_t found = lineEnd(at + OutputBlock - 1);
    if (found == std::string::npos) {
      pipeline.Gathered.assign(output, at, std::string::npos);
      break;
    }
    CountBlockEndsBefore(pipeline, chunk, next, pipeline.OutputAt + static_cast<int64_t>(found + 1));
    if (!Flush(pipeline, std::string_view(output).substr(at, found + 1 - at))) return false;
    at = found + 1;
  }
  // Every later write ends past this chunk's output, so past all its block ends.
  if (!chunk.BlockEnds.empty()) pipeline.ShownCycles = pipeline.CyclesAt + chunk.BlockEnds.back().Cycles;
  pipeline.OutputAt += static_cast<int64_t>(output.size());
  pipeline.CyclesAt += chunk.Cycles;
  pipeline.Pass.WordsRead += chunk.Words;
  pipeline.Pass.WordsWritten += chunk.Words - chunk.Filtered;
  ShowCyclesUpTo(pipeline, pipeline.ShownCycles);
  return true;
}

void StartRebuild(UnpackPipeline& pipeline, UnpackChunk& chunk) {
  chunk.RebuildStarted = true;
  chunk.Rebuild.Work = [&pipeline, &chunk, length = pipeline.Pass.InputLength] {
    RebuildChunk(chunk, pipeline.FirstBlock, length);
  };
  pipeline.Crew.Start(chunk.Rebuild);
}

// Whether the scan gives a chunk's last word (else its rebuilding does): when it ran exact, or
// found the word's bytes from a whole word before.
bool WordAfterFromScan(const UnpackPipeline& pipeline, const UnpackChunk& chunk) {
  return chunk.ScanExact || chunk.Before.size() == pipeline.Length;
}

// A chunk's last word, once its scan or its rebuilding (WordAfterFromScan) has run.
std::string WordAfter(const UnpackPipeline& pipeline, const UnpackChunk& chunk) {
  if (chunk.ScanExact) return chunk.ScanLast;
  if (chunk.Before.size() != pipeline.Length) return chunk.After;
  // The placeholder bytes still at the start are those the word before passes on.
  const size_t placeholders = chunk.ScanLast.find_first_not_of(Placeholder);
  const size_t kept = placeholders == std::string::npos ? chunk.ScanLast.size() : placeholders;
  return chunk.Before.substr(0, kept) + chunk.ScanLast.substr(kept);
}

// The word before chunk i + 1 from chunk i, when it can be had yet (wait: by waiting for it).
bool TakeWordAfter(UnpackPipeline& pipeline, size_t i, bool wait) {
  UnpackChunk& chunk = *pipeline.Chunks[i];
  UnpackChunk& next = *pipeline.Chunks[i + 1];
  if (WordAfterFromScan(pipeline, chunk)) {
    if (!wait && !pipeline.Crew.HasRun(chunk.Scan)) return false;
    pipeline.Crew.Wait(chunk.Scan);
  } else {
    if (!wait && !pipeline.Crew.HasRun(chunk.Rebuild)) return false;
    pipeline.Crew.Wait(chunk.Rebuild);
  }
  next.Before = WordAfter(pipeline, chunk);
  next.BeforeKnown = true;
  return true;
}

// Starts the rebuilding of every chunk whose word before is known, and gathers the rebuilt
// chunks at the front into the output: as far as that goes without waiting, or (wait) after
// waiting for the one job that holds it up. False once a write has failed.
bool StartAndTakeChunks(UnpackPipeline& pipeline, bool wait) {
  std::deque<std::unique_ptr<UnpackChunk>>& chunks = pipeline.Chunks;
  bool moved = false;
  for (size_t i = 0; i < chunks.size(); ++i) {
    UnpackChunk& chunk = *chunks[i];
    if (chunk.RebuildStarted) continue;
    // The oldest chunk in flight always knows its word before: it is set as the one before it goes.
    if (!chunk.BeforeKnown && (i == 0 || !TakeWordAfter(pipeline, i - 1, wait && !moved))) break;
    StartRebuild(pipeline, chunk);
    moved = true;
  }
  while (!chunks.empty() && chunks.front()->RebuildStarted) {
    UnpackChunk& chunk = *chunks.front();
    if (!pipeline.Crew.HasRun(chunk.Rebuild)) {
      if (!wait || moved) break;
      pipeline.Crew.Wait(chunk.Rebuild);
    }
    // The chunk after it may still need its last word.
    if (chunks.size() > 1 && !chunks[1]->BeforeKnown) {
      TakeWordAfter(pipeline, 0, true);
      StartRebuild(pipeline, *chunks[1]);
    }
    if (!GatherChunk(pipeline, chunk)) return false;
    // Its scan may be running still when no chunk after it needed it.
    pipeline.Crew.Wait(chunk.Scan);
    pipeline.WordBefore = WordAfter(pipeline, chunk);
    ReleaseBlocks(pipeline, chunk);
    pipeline.Spare.push_back(std::move(chunks.front()));
    chunks.pop_front();
    moved = true;
  }
  return true;
}

// Cuts a chunk from the first size bytes read and in no chunk yet, and starts its scan.
void CutChunk(UnpackPipeline& pipeline, size_t size, bool fileEnd) {
  std::unique_ptr<UnpackChunk> owned;
  if (pipeline.Spare.empty()) {
    owned = std::make_unique<UnpackChunk>();
    owned->Scanner = pipeline.Model;
    owned->Scanner.Querying = false;  // it finds the last word, whatever fits
    owned->Scanner.Filter = -2;       // no word is written: only the last one counts
    owned->Scanner.Utf8 = false;
    std::string().swap(owned->Scanner.Output);
    owned->Builder = pipeline.Model;
    // Room for the lines of a usual chunk from the start: a buffer that grew while workers
    // rebuild would be moved again and again, and each move of a large one maps memory anew,
    // which holds up every thread that touches new memory meanwhile.
    owned->Output.reserve(3 * pipeline.ChunkBytes + OutputBlock);
  } else {
    owned = std::move(pipeline.Spare.back());
    pipeline.Spare.pop_back();
  }
  UnpackChunk& chunk = *owned;
  std::vector<UnpackPiece>& unchunked = pipeline.Unchunked;
  size_t taken = 0;
  size_t whole = 0;  // pieces of unchunked that go into the chunk whole
  while (taken < size) {
    UnpackPiece& piece = unchunked[whole];
    const size_t take = std::min(piece.Bytes.size(), size - taken);
    chunk.Pieces.push_back({piece.Block, piece.Bytes.substr(0, take)});
    ++piece.Block->Holders;
    taken += take;
    if (take < piece.Bytes.size()) {
      piece.Bytes.remove_prefix(take);
      break;
    }
    piece.Block->HoldsUnchunked = false;
    ++whole;
  }
  unchunked.erase(unchunked.begin(), unchunked.begin() + static_cast<std::ptrdiff_t>(whole));
  pipeline.UnchunkedBytes -= size;
  chunk.Start = pipeline.UnchunkedStart;
  pipeline.UnchunkedStart += static_cast<int64_t>(size);
  chunk.FileEnd = fileEnd;
  chunk.BeforeKnown = false;
  chunk.RebuildStarted = false;
  chunk.ScanExact = false;
  chunk.Output.clear();
  chunk.BlockEnds.clear();
  if (pipeline.Chunks.empty()) {
    // With no chunk in flight the word before is known.
    chunk.Before = pipeline.WordBefore;
    chunk.BeforeKnown = true;
    chunk.ScanExact = chunk.Before.size() != pipeline.Length;
  }
  pipeline.Chunks.push_back(std::move(owned));
  chunk.Scan.Work = [&chunk] { ScanChunk(chunk); };
  // The rebuilding of every chunk after it waits for the scan, which takes a fraction of it.
  pipeline.Crew.StartFirst(chunk.Scan);
}

}  // namespace

void UnpackOnWorkers(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  UnpackPipeline pipeline(conversion);
  LayoutScan layout = StartLayoutScan(conversion.WordLength);
  const size_t chunkBytes = pipeline.ChunkBytes;
  // Chunks in flight at once: enough to keep every worker busy while the writes go on.
  const size_t inFlight = pipeline.Crew.Threads() + ChunksInFlightBeyondThreads;
  bool readFailed = false;
  int16_t readNumber = 0;
  while (conversion.ReadPosition < conversion.InputLength) {
    ReadBlock& block = FreeBlock(pipeline);
    block.Bytes.resize(static_cast<size_t>(std::min(ReadBlockSize, conversion.InputLength - conversion.ReadPosition)));
    DosReadBytes(dos, conversion.InputHandle, block.Bytes);
    if (DosFailed(dos)) {
      readFailed = true;
      readNumber = DosErrorNumber(dos);
      pipeline.FreeBlocks.push_back(&block);
      break;
    }
    conversion.ReadPosition += static_cast<int64_t>(block.Bytes.size());
    ScanLayout(layout, block.Bytes);
    block.HoldsUnchunked = true;
    pipeline.Unchunked.push_back({&block, block.Bytes});
    pipeline.UnchunkedBytes += block.Bytes.size();
    while (pipeline.UnchunkedBytes >= chunkBytes) {
      // Less than two chunks' worth goes whole, so that no bytes wait long.
      const size_t limit = pipeline.UnchunkedBytes < 2 * chunkBytes ? pipeline.UnchunkedBytes : chunkBytes;
      const size_t cut = ChunkEnd(pipeline.Unchunked, limit, pipeline.Length);
      if (cut == 0) break;
      CutChunk(pipeline, cut, false);
      if (!StartAndTakeChunks(pipeline, false)) return;
      while (pipeline.Chunks.size() >= inFlight) {
        if (!StartAndTakeChunks(pipeline, true)) return;
      }
    }
    if (!StartAndTakeChunks(pipeline, false)) return;
  }
  // The rest, the end of the file or what was read before a failed read.
  if (pipeline.UnchunkedBytes != 0 || !readFailed) CutChunk(pipeline, pipeline.UnchunkedBytes, !readFailed);
  while (!pipeline.Chunks.empty()) {
    if (!StartAndTakeChunks(pipeline, true)) return;
  }
  ShowCyclesUpTo(pipeline, pipeline.CyclesAt);
  if (!pipeline.Gathered.empty()) {
    DosWrite(dos, conversion.OutputHandle, pipeline.Gathered);
    if (DosFailed(dos)) return FailPass(conversion, DosErrorNumber(dos));
  }
  if (readFailed) return FailPass(conversion, readNumber);
  if (conversion.LayoutBreak < 0) conversion.LayoutBreak = LayoutBreak(layout);
}
