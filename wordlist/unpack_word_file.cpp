#include "wordlist/unpack_word_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/cp437.h"
#include "textutil/upper_intl_map.h"
#include "textutil/utf8.h"
#include "wordlist/cache_lines.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/last_word_scan.h"
#include "wordlist/progress_counter.h"
#include "wordlist/worker_crew.h"

namespace {

// The GRIDLEX file is read in blocks rather than a byte per request: the bytes, their order
// and the cycles are the same, and a failed read still ends the pass before any byte after it
// is used.
constexpr int64_t ReadBlockSize = 64 * 1024;

// What changes with every record, apart from the rest: the loop over a block works on a copy
// of it that can stay in registers, where bytes stored into the buffers might otherwise be
// any variable in memory and force it to be read again.
struct RecordState {
  uint64_t ShortDecoded = 0;  // Decoded of a short word (gridlex_format.h)
  size_t DecodedSize = 0;
  int64_t Cycles = 0;   // cycles not yet counted on the screen
  size_t Gathered = 0;  // bytes of Output waiting to be written
};

struct Unpacker {
  int16_t WordLength = 0;
  RecordCutter Cutter;
  std::string Decoded;  // PrevDecoded: the word rebuilt last, upper-cased, in WordLength bytes
  int Filter = -1;      // the letter a word must begin with; -1 keeps all, -2 none
  std::string Output;   // OutputBlock bytes and room for one more line
  RecordState State;
  uint16_t LineEnd = 0;    // the line end's bytes, the first in the low bits
  size_t LineEndSize = 0;  // 2 for CR LF, 1 for LF alone
  bool Utf8 = false;       // words are written as UTF-8
  std::string Utf8Word;    // room for a word in UTF-8
};

Unpacker StartUnpacker(const Conversion& conversion) {
  Unpacker unpacker;
  unpacker.WordLength = conversion.WordLength;
  const auto length = static_cast<size_t>(conversion.WordLength);
  StartRecord(unpacker.Cutter, unpacker.WordLength);
  unpacker.Decoded.resize(length + ChunkSlack);
  const std::string& filter = conversion.LetterFilter;
  if (!filter.empty()) unpacker.Filter = filter.size() == 1 ? static_cast<unsigned char>(filter[0]) : -2;
  // A character of code page 437 takes at most three bytes in UTF-8.
  unpacker.Utf8 = conversion.Options.Utf8;
  unpacker.Output.resize(OutputBlock + (unpacker.Utf8 ? 3 : 1) * length + 2 + ChunkSlack);
  unpacker.LineEnd = conversion.Options.Lf ? uint16_t{'\n'} : uint16_t{'\r' | ('\n' << 8)};
  unpacker.LineEndSize = conversion.Options.Lf ? 1 : 2;
  return unpacker;
}

// Ends a word of size bytes at line with the line end; both bytes are stored, and only
// LineEndSize of them are taken (the output has room past every line).
inline size_t EndLine(const Unpacker& unpacker, char* line, size_t size) {
  std::memcpy(line + size, &unpacker.LineEnd, sizeof unpacker.LineEnd);
  return size + unpacker.LineEndSize;
}

// A word of this host's text: each byte of 80h or more as the UTF-8 of its character.
LEXPAK_NEVER_INLINE size_t PutUtf8Line(Unpacker& unpacker, char* line, const char* word, size_t size) {
  std::string& text = unpacker.Utf8Word;
  text.clear();
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    AppendUtf8(text, byte < 0x80 ? char32_t{byte} : Cp437ToUnicode[byte]);
  }
  std::memcpy(line, text.data(), text.size());
  return EndLine(unpacker, line, text.size());
}

// A record is complete: one cycle, and the word it stands for when it has data. Only the
// bytes the data brings need casing: the rest was upper-cased with the word before.
LEXPAK_ALWAYS_INLINE void TakeRecord(Unpacker& unpacker, RecordState& state, std::string_view data) {
  ++state.Cycles;
  if (data.empty()) return;
  const auto length = static_cast<size_t>(unpacker.WordLength);
  if (IsShortWord(length)) {
    uint64_t bytes;
    std::memcpy(&bytes, data.data(), sizeof bytes);
    bytes = UpperIntlChunk(bytes & LowBytes(data.size()));
    size_t size = 0;
    const uint64_t word = RebuildShortWord(bytes, data.size(), state.ShortDecoded, state.DecodedSize, length, size);
    state.ShortDecoded = word;
    state.DecodedSize = size;
    if (unpacker.Filter != -1 && static_cast<int>(word & 0xFF) != unpacker.Filter) return;
    char* const line = unpacker.Output.data() + state.Gathered;
    if (unpacker.Utf8) {
      char bytes[sizeof word];
      std::memcpy(bytes, &word, sizeof word);
      state.Gathered += PutUtf8Line(unpacker, line, bytes, size);
      return;
    }
    std::memcpy(line, &word, sizeof word);
    state.Gathered += EndLine(unpacker, line, size);
    return;
  }
  char* const word = unpacker.Decoded.data();
  const size_t size = RebuildWordInPlace(data, word, state.DecodedSize, length);
  // Casing whole chunks of eight also cases bytes past the word, which nothing reads.
  char* const brought = word + size - data.size();
  UpperIntlInto(brought, (data.size() + 7) & ~size_t{7}, brought);
  state.DecodedSize = size;
  if (unpacker.Filter != -1 && static_cast<unsigned char>(word[0]) != unpacker.Filter) return;
  char* const line = unpacker.Output.data() + state.Gathered;
  if (unpacker.Utf8) {
    state.Gathered += PutUtf8Line(unpacker, line, word, size);
    return;
  }
  CopyInChunks(line, word, size);
  state.Gathered += EndLine(unpacker, line, size);
}

// The bytes whose records are cut by their masks at once, and how far past them a record's
// data may be read in one load of eight.
constexpr size_t MaskSpan = 64;
constexpr size_t MaskReach = MaskSpan + 8;

// Cuts the records that end in the 64 bytes at record, where the cutter holds nothing, for
// words of at most eight bytes: each record is the data before a separator, found in the
// separator mask with no scan that waits for the record before. A run of exactly WordLength
// data bytes is complete by its length, and the separator after it is then a record of its
// own. Stops at a longer run (left to the byte rules) and after the record that fills the
// block; returns the bytes taken.
LEXPAK_ALWAYS_INLINE size_t CutMaskedRecords(Unpacker& unpacker, RecordState& state, const char* record) {
  const auto length = static_cast<size_t>(unpacker.WordLength);
  uint64_t separators = LineMasksOf(record).Separators;
  size_t start = 0;
  while (separators != 0) {
    const auto end = static_cast<size_t>(std::countr_zero(separators));
    const size_t size = end - start;
    if (size > length) break;
    TakeRecord(unpacker, state, std::string_view(record + start, size));
    if (size == length) {
      if (state.Gathered >= OutputBlock) return end;
      ++state.Cycles;
    }
    start = end + 1;
    separators &= separators - 1;
    if (state.Gathered >= OutputBlock) break;
  }
  return start;
}

// Cuts records from bytes until they run out or the gathered words fill a block. Returns how
// many bytes were used; a record they leave open is gathered on with the next bytes.
size_t CutBlock(Unpacker& unpacker, std::string_view bytes) {
  RecordState state = unpacker.State;
  std::string_view rest = bytes;
  std::string_view data;
  size_t used = 0;
  // Spans of short records are cut by their masks; any other record, and those too near the
  // end for a whole span, by the byte rules.
  const bool masks = IsShortWord(static_cast<size_t>(unpacker.WordLength));
  size_t byRules = 0;
  while (!rest.empty() && state.Gathered < OutputBlock) {
    const size_t at = bytes.size() - rest.size();
    if (masks && at >= byRules && unpacker.Cutter.DataCount == 0 && rest.size() >= MaskReach) {
      const size_t taken = CutMaskedRecords(unpacker, state, rest.data());
      rest.remove_prefix(taken);
      if (taken != 0) continue;
      byRules = at + MaskSpan;
    }
    const bool complete = CutRecord(unpacker.Cutter, rest, unpacker.WordLength, data, used);
    rest.remove_prefix(used);
    if (!complete) break;
    TakeRecord(unpacker, state, data);
  }
  unpacker.State = state;
  return bytes.size() - rest.size();
}

void ShowCycles(Conversion& conversion, Unpacker& unpacker) {
  int64_t& cycles = unpacker.State.Cycles;
  if (cycles == 0) return;
  AdvanceProgress(conversion, cycles);
  cycles = 0;
}

// The word rebuilt last, in and out of the unpacker's two forms of it.
void SetDecoded(Unpacker& unpacker, std::string_view word) {
  if (IsShortWord(static_cast<size_t>(unpacker.WordLength))) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, word.data(), word.size());
    unpacker.State.ShortDecoded = bytes;
  } else {
    std::memcpy(unpacker.Decoded.data(), word.data(), word.size());
  }
  unpacker.State.DecodedSize = word.size();
}

std::string DecodedWord(const Unpacker& unpacker) {
  const size_t size = unpacker.State.DecodedSize;
  if (!IsShortWord(static_cast<size_t>(unpacker.WordLength))) return std::string(unpacker.Decoded.data(), size);
  char bytes[sizeof unpacker.State.ShortDecoded];
  std::memcpy(bytes, &unpacker.State.ShortDecoded, sizeof bytes);
  return std::string(bytes, size);
}

// --- The work spread over workers -------------------------------------------------------------
//
// The pass's own thread reads the file in the blocks a one-worker run reads, cuts the bytes into
// chunks where the cutter holds nothing (after a separator, or a whole number of WordLength
// bytes into a run of data), and makes every write, in the sizes a one-worker run writes:
// the first line end at which a block's worth has gathered. The workers cut the records.
//
// A chunk's words depend on the word rebuilt before it, and only through its first bytes: on
// a stand-in of WordLength bytes that no data byte can equal, the stand-in bytes left at the
// start of the chunk's last word are those the word before lends to the chunk's end. A scan
// finds that last word from the chunk's end (wordlist/last_word_scan.h), looking only at the
// records that bring bytes no later record brings. So the word after each chunk follows from
// the one before by a copy, and the chunks are then rebuilt, written out and counted each on
// its own. A word before of fewer than WordLength bytes (a file that begins with suffix
// records) lends bytes by other rules: the chunk is then scanned by rebuilding it on that
// word when it is the first in hand, and otherwise the chunk after it waits for the chunk's
// own rebuilding.

constexpr char StandIn = 1;

// How a one-worker run stands at the end of one of its read blocks.
struct BlockEnd {
  size_t Output = 0;   // bytes of the chunk's output written by then
  int64_t Cycles = 0;  // cycles of the chunk counted by then
};

// A block as read from the file, in the read's own buffer: the chunks take their bytes where
// they lie. It is read into again once no chunk holds bytes of it.
struct ReadBlock {
  std::string Bytes;
  int Holders = 0;    // chunks in hand with bytes of it
  bool Open = false;  // it has bytes in no chunk yet
};

// Bytes of one block.
struct Piece {
  ReadBlock* Block = nullptr;
  std::string_view Bytes;
};

struct UnpackChunk {
  std::vector<Piece> Input;  // in the order of the file; no piece crosses the end of a block
  int64_t Start = 0;         // the file position of Input's first byte
  bool FileEnd = false;      // the chunk ends the file: its last cycle finds the end
  std::string Before;        // the word rebuilt before the chunk, once known
  bool BeforeKnown = false;
  bool Started = false;  // the rebuilding is under way
  // The scan rebuilds the chunk on Before itself, rather than finding its last word on the
  // stand-in from its end: for a word before of fewer than WordLength bytes.
  bool ScanExact = false;
  std::string ScanLast;                 // the last word the scan found
  std::vector<std::string_view> Parts;  // Input's bytes, for the scan from the end
  std::string Output;
  std::vector<BlockEnd> BlockEnds;
  int64_t Cycles = 0;
  std::string After;  // the last word rebuilt
  CrewJob Scan;
  CrewJob Rebuild;
  // Kept with the chunk, which is used again, so that their buffers are made once a pass.
  Unpacker Scanner;
  Unpacker Builder;
};

// An unpacker that starts anew with word as the word before.
void Restart(Unpacker& unpacker, std::string_view word) {
  unpacker.State = RecordState{};
  StartRecord(unpacker.Cutter, unpacker.WordLength);
  SetDecoded(unpacker, word);
}

void ScanChunk(UnpackChunk& chunk) {
  if (!chunk.ScanExact) {
    chunk.Parts.clear();
    for (const Piece& piece : chunk.Input) chunk.Parts.push_back(piece.Bytes);
    chunk.ScanLast = LastWordOnStandIn(chunk.Parts, static_cast<size_t>(chunk.Scanner.WordLength), StandIn);
    return;
  }
  Unpacker& unpacker = chunk.Scanner;
  Restart(unpacker, chunk.Before);
  for (const Piece& piece : chunk.Input) {
    std::string_view rest = piece.Bytes;
    while (!rest.empty()) rest.remove_prefix(CutBlock(unpacker, rest));
  }
  chunk.ScanLast = DecodedWord(unpacker);
}

void RebuildChunk(UnpackChunk& chunk, int64_t firstBlock, int64_t inputLength) {
  Unpacker& unpacker = chunk.Builder;
  Restart(unpacker, chunk.Before);
  const auto keep = [&] {
    chunk.Output.append(unpacker.Output.data(), unpacker.State.Gathered);
    unpacker.State.Gathered = 0;
  };
  int64_t at = chunk.Start;
  for (const Piece& piece : chunk.Input) {
    std::string_view bytes = piece.Bytes;
    while (!bytes.empty()) {
      bytes.remove_prefix(CutBlock(unpacker, bytes));
      if (unpacker.State.Gathered >= OutputBlock) keep();
    }
    at += static_cast<int64_t>(piece.Bytes.size());
    if ((at - firstBlock) % ReadBlockSize == 0 || at == inputLength) {
      chunk.BlockEnds.push_back({chunk.Output.size() + unpacker.State.Gathered, unpacker.State.Cycles});
    }
  }
  if (chunk.FileEnd) ++unpacker.State.Cycles;
  keep();
  chunk.Cycles = unpacker.State.Cycles;
  chunk.After = DecodedWord(unpacker);
  // The pass's thread reads into the blocks again: it finds them in no worker's caches.
  for (const Piece& piece : chunk.Input) DropCacheLines(piece.Bytes);
}

// Where the next chunk can end in the bytes of pieces (which begin where the cutter holds
// nothing), at or before limit: after the last separator, or as many whole words past it as
// fit. 0 when there is no such place.
size_t ChunkCut(const std::vector<Piece>& pieces, size_t limit, size_t length) {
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
// half the size a pass is given, with more of them in hand (about the same bytes), come out
// of the workers more evenly: the pass's thread waits less.
constexpr size_t RebuildChunkShare = 2;
constexpr size_t ChunksInHandBeyondThreads = 6;

struct SpreadUnpack {
  Conversion& Record;
  const Unpacker Model;
  const size_t Length;
  const size_t ChunkBytes;
  const int64_t FirstBlock;
  std::deque<std::unique_ptr<UnpackChunk>> Chunks;  // started and not yet written
  std::vector<std::unique_ptr<UnpackChunk>> Spare;  // written, to be used again
  std::vector<std::unique_ptr<ReadBlock>> Blocks;
  std::vector<ReadBlock*> FreeBlocks;
  std::vector<Piece> Open;  // bytes read and in no chunk yet, from where the cutter holds nothing
  size_t OpenBytes = 0;
  int64_t OpenStart = 0;    // the file position of the first of them
  std::string WordBefore;   // the last word of the chunks written
  std::string Pending;      // output gathered towards the next write
  int64_t OutputAt = 0;     // output bytes of the chunks written
  int64_t CyclesAt = 0;     // cycles of the chunks written
  int64_t ShownCycles = 0;  // the cycles at the last block end before the last write's end
  bool Failed = false;
  WorkerCrew Crew;  // last: ended before the chunks its jobs work on

  SpreadUnpack(Conversion& conversion)
      : Record(conversion),
        Model(StartUnpacker(conversion)),
        Length(static_cast<size_t>(conversion.WordLength)),
        ChunkBytes(std::max(conversion.ChunkBytes / RebuildChunkShare, Length + 1)),
        FirstBlock(conversion.ReadPosition),
        OpenStart(conversion.ReadPosition),
        Crew(std::min(conversion.Workers - 1, MostRebuilders)) {}
};

// The counter as a one-worker run leaves it when the write ending at output byte end fails,
// and what it may show once that write succeeds: the cycles at the last block end before.
void PassBlockEnds(SpreadUnpack& spread, const UnpackChunk& chunk, size_t& next, int64_t end) {
  while (next < chunk.BlockEnds.size() && spread.OutputAt + static_cast<int64_t>(chunk.BlockEnds[next].Output) < end) {
    spread.ShownCycles = spread.CyclesAt + chunk.BlockEnds[next].Cycles;
    ++next;
  }
}

// A block to read into: one that no chunk holds bytes of any more, or a new one.
ReadBlock& FreeBlock(SpreadUnpack& spread) {
  if (spread.FreeBlocks.empty()) {
    spread.Blocks.push_back(std::make_unique<ReadBlock>());
    return *spread.Blocks.back();
  }
  ReadBlock& block = *spread.FreeBlocks.back();
  spread.FreeBlocks.pop_back();
  return block;
}

void Release(SpreadUnpack& spread, UnpackChunk& chunk) {
  for (const Piece& piece : chunk.Input) {
    ReadBlock& block = *piece.Block;
    if (--block.Holders == 0 && !block.Open) spread.FreeBlocks.push_back(&block);
  }
  chunk.Input.clear();
}

void ShowUpTo(SpreadUnpack& spread, int64_t cycles) {
  if (cycles > spread.Record.ProgressCount) AdvanceProgress(spread.Record, cycles - spread.Record.ProgressCount);
}

bool WriteSpread(SpreadUnpack& spread, std::string_view bytes) {
  DosLibrary& dos = *spread.Record.Dos;
  DosWrite(dos, spread.Record.OutputHandle, bytes);
  if (!DosFailed(dos)) return true;
  ShowUpTo(spread, spread.ShownCycles);
  FailPass(spread.Record, DosErrorNumber(dos));
  spread.Failed = true;
  return false;
}

// Writes a rebuilt chunk's lines in the writes a one-worker run makes of them.
bool WriteChunk(SpreadUnpack& spread, const UnpackChunk& chunk) {
  const std::string& output = chunk.Output;
  size_t next = 0;
  size_t at = 0;
  // A write ends after the first line end at which a block's worth has gathered.
  const auto lineEnd = [&](size_t from) { return from < output.size() ? output.find('\n', from) : std::string::npos; };
  if (!spread.Pending.empty()) {
    const size_t found = lineEnd(OutputBlock - spread.Pending.size() - 1);
    if (found == std::string::npos) {
      spread.Pending += output;
      at = output.size();
    } else {
      at = found + 1;
      spread.Pending.append(output, 0, at);
      PassBlockEnds(spread, chunk, next, spread.OutputAt + static_cast<int64_t>(at));
      if (!WriteSpread(spread, spread.Pending)) return false;
      spread.Pending.clear();
    }
  }
  while (at < output.size()) {
    const size_t found = lineEnd(at + OutputBlock - 1);
    if (found == std::string::npos) {
      spread.Pending.assign(output, at, std::string::npos);
      break;
    }
    PassBlockEnds(spread, chunk, next, spread.OutputAt + static_cast<int64_t>(found + 1));
    if (!WriteSpread(spread, std::string_view(output).substr(at, found + 1 - at))) return false;
    at = found + 1;
  }
  // Every later write ends past this chunk's output, so past all its block ends.
  if (!chunk.BlockEnds.empty()) spread.ShownCycles = spread.CyclesAt + chunk.BlockEnds.back().Cycles;
  spread.OutputAt += static_cast<int64_t>(output.size());
  spread.CyclesAt += chunk.Cycles;
  ShowUpTo(spread, spread.ShownCycles);
  return true;
}

void StartRebuild(SpreadUnpack& spread, UnpackChunk& chunk) {
  chunk.Started = true;
  chunk.Rebuild.Work = [&spread, &chunk, length = spread.Record.InputLength] {
    RebuildChunk(chunk, spread.FirstBlock, length);
  };
  spread.Crew.Start(chunk.Rebuild);
}

// The word before chunk i + 1 from chunk i, when it can be had yet (wait: by waiting for it).
bool TakeWordAfter(SpreadUnpack& spread, size_t i, bool wait) {
  UnpackChunk& chunk = *spread.Chunks[i];
  UnpackChunk& next = *spread.Chunks[i + 1];
  if (chunk.ScanExact || chunk.Before.size() == spread.Length) {
    if (!wait && !spread.Crew.HasRun(chunk.Scan)) return false;
    spread.Crew.Wait(chunk.Scan);
    if (chunk.ScanExact) {
      next.Before = chunk.ScanLast;
    } else {
      const size_t lent = chunk.ScanLast.find_first_not_of(StandIn);
      const size_t kept = lent == std::string::npos ? chunk.ScanLast.size() : lent;
      next.Before = chunk.Before.substr(0, kept) + chunk.ScanLast.substr(kept);
    }
  } else {
    if (!wait && !spread.Crew.HasRun(chunk.Rebuild)) return false;
    spread.Crew.Wait(chunk.Rebuild);
    next.Before = chunk.After;
  }
  next.BeforeKnown = true;
  return true;
}

// Moves the work on as far as it goes without waiting, or (wait) by waiting for the one job
// that holds it up. False once a write has failed.
bool MoveOn(SpreadUnpack& spread, bool wait) {
  std::deque<std::unique_ptr<UnpackChunk>>& chunks = spread.Chunks;
  bool moved = false;
  for (size_t i = 0; i < chunks.size(); ++i) {
    UnpackChunk& chunk = *chunks[i];
    if (chunk.Started) continue;
    // The first chunk in hand always knows its word before: it is set as the one before it goes.
    if (!chunk.BeforeKnown && (i == 0 || !TakeWordAfter(spread, i - 1, wait && !moved))) break;
    StartRebuild(spread, chunk);
    moved = true;
  }
  while (!chunks.empty() && chunks.front()->Started) {
    UnpackChunk& chunk = *chunks.front();
    if (!spread.Crew.HasRun(chunk.Rebuild)) {
      if (!wait || moved) break;
      spread.Crew.Wait(chunk.Rebuild);
    }
    // The chunk after it may still need its last word.
    if (chunks.size() > 1 && !chunks[1]->BeforeKnown) {
      TakeWordAfter(spread, 0, true);
      StartRebuild(spread, *chunks[1]);
    }
    if (!WriteChunk(spread, chunk)) return false;
    spread.WordBefore = chunk.After;
    // Its scan may be running still when no chunk after it needed it.
    spread.Crew.Wait(chunk.Scan);
    Release(spread, chunk);
    spread.Spare.push_back(std::move(chunks.front()));
    chunks.pop_front();
    moved = true;
  }
  return true;
}

// Starts a chunk of the first size bytes read and in no chunk yet.
void StartChunk(SpreadUnpack& spread, size_t size, bool fileEnd) {
  std::unique_ptr<UnpackChunk> owned;
  if (spread.Spare.empty()) {
    owned = std::make_unique<UnpackChunk>();
    owned->Scanner = spread.Model;
    owned->Scanner.Filter = -2;  // no word is written: only the last one counts
    owned->Scanner.Utf8 = false;
    std::string().swap(owned->Scanner.Output);
    owned->Builder = spread.Model;
    // Room for the lines of a usual chunk from the start: a buffer that grew while workers
    // rebuild would be moved again and again, and each move of a large one maps memory anew,
    // which holds up every thread that touches new memory meanwhile.
    owned->Output.reserve(3 * spread.ChunkBytes + OutputBlock);
  } else {
    owned = std::move(spread.Spare.back());
    spread.Spare.pop_back();
  }
  UnpackChunk& chunk = *owned;
  std::vector<Piece>& open = spread.Open;
  size_t taken = 0;
  size_t whole = 0;  // pieces of open that go into the chunk whole
  while (taken < size) {
    Piece& piece = open[whole];
    const size_t take = std::min(piece.Bytes.size(), size - taken);
    chunk.Input.push_back({piece.Block, piece.Bytes.substr(0, take)});
    ++piece.Block->Holders;
    taken += take;
    if (take < piece.Bytes.size()) {
      piece.Bytes.remove_prefix(take);
      break;
    }
    piece.Block->Open = false;
    ++whole;
  }
  open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(whole));
  spread.OpenBytes -= size;
  chunk.Start = spread.OpenStart;
  spread.OpenStart += static_cast<int64_t>(size);
  chunk.FileEnd = fileEnd;
  chunk.BeforeKnown = false;
  chunk.Started = false;
  chunk.ScanExact = false;
  chunk.Output.clear();
  chunk.BlockEnds.clear();
  if (spread.Chunks.empty()) {
    // With no chunk in hand the word before is known.
    chunk.Before = spread.WordBefore;
    chunk.BeforeKnown = true;
    chunk.ScanExact = chunk.Before.size() != spread.Length;
  }
  spread.Chunks.push_back(std::move(owned));
  chunk.Scan.Work = [&chunk] { ScanChunk(chunk); };
  // The rebuilding of every chunk after it waits for the scan, which takes a fraction of it.
  spread.Crew.StartFirst(chunk.Scan);
}

void UnpackSpread(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  SpreadUnpack spread(conversion);
  const size_t chunkBytes = spread.ChunkBytes;
  // Chunks in hand at once: enough to keep every worker busy while the writes go on.
  const size_t inHand = spread.Crew.Threads() + ChunksInHandBeyondThreads;
  bool readFailed = false;
  int16_t readNumber = 0;
  while (conversion.ReadPosition < conversion.InputLength) {
    ReadBlock& block = FreeBlock(spread);
    block.Bytes.resize(static_cast<size_t>(std::min(ReadBlockSize, conversion.InputLength - conversion.ReadPosition)));
    DosReadBytes(dos, conversion.InputHandle, block.Bytes);
    if (DosFailed(dos)) {
      readFailed = true;
      readNumber = DosErrorNumber(dos);
      spread.FreeBlocks.push_back(&block);
      break;
    }
    conversion.ReadPosition += static_cast<int64_t>(block.Bytes.size());
    block.Open = true;
    spread.Open.push_back({&block, block.Bytes});
    spread.OpenBytes += block.Bytes.size();
    while (spread.OpenBytes >= chunkBytes) {
      // Less than two chunks' worth goes whole, so that no bytes wait long.
      const size_t limit = spread.OpenBytes < 2 * chunkBytes ? spread.OpenBytes : chunkBytes;
      const size_t cut = ChunkCut(spread.Open, limit, spread.Length);
      if (cut == 0) break;
      StartChunk(spread, cut, false);
      if (!MoveOn(spread, false)) return;
      while (spread.Chunks.size() >= inHand) {
        if (!MoveOn(spread, true)) return;
      }
    }
    if (!MoveOn(spread, false)) return;
  }
  // The rest, the end of the file or what was read before a failed read.
  if (spread.OpenBytes != 0 || !readFailed) StartChunk(spread, spread.OpenBytes, !readFailed);
  while (!spread.Chunks.empty()) {
    if (!MoveOn(spread, true)) return;
  }
  ShowUpTo(spread, spread.CyclesAt);
  if (!spread.Pending.empty()) {
    DosWrite(dos, conversion.OutputHandle, spread.Pending);
    if (DosFailed(dos)) return FailPass(conversion, DosErrorNumber(dos));
  }
  if (readFailed) FailPass(conversion, readNumber);
}

}  // namespace

void UnpackWordFile(Conversion& conversion) {
  if (conversion.Workers > 1 && conversion.InputLength != NoLength &&
      conversion.InputLength - conversion.ReadPosition >
          static_cast<int64_t>(SpreadFromChunks * conversion.ChunkBytes)) {
    return UnpackSpread(conversion);
  }
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  Unpacker unpacker = StartUnpacker(conversion);
  const auto writeGathered = [&] { return WriteGathered(conversion, unpacker.Output, unpacker.State.Gathered); };
  // Cuts the records of bytes read; false when writing the words failed.
  const auto unpack = [&](std::string_view rest) {
    while (!rest.empty()) {
      rest.remove_prefix(CutBlock(unpacker, rest));
      if (unpacker.State.Gathered >= OutputBlock && !writeGathered()) return false;
    }
    ShowCycles(conversion, unpacker);
    return true;
  };
  std::string block;
  if (conversion.InputLength == NoLength) {
    // A stream has no length to stop at: it is read until the end test finds nothing more,
    // from the bytes the host has already read where it offers them.
    for (;;) {
      if (const std::string_view ahead = DosReadAhead(dos, handle); !ahead.empty()) {
        if (!unpack(ahead)) return FailPass(conversion, DosErrorNumber(dos));
        DosTakeAhead(dos, handle, ahead.size());
        conversion.ReadPosition += static_cast<int64_t>(ahead.size());
        continue;
      }
      if (DosAtEnd(dos, handle) == DosTrue) {
        if (DosFailed(dos)) return FailReading(conversion, unpacker.Output, unpacker.State.Gathered);
        break;
      }
      if (!DosReadAhead(dos, handle).empty()) continue;
      block.assign(1, ' ');
      DosReadBytes(dos, handle, block);
      if (DosFailed(dos)) return FailReading(conversion, unpacker.Output, unpacker.State.Gathered);
      ++conversion.ReadPosition;
      if (!unpack(block)) return FailPass(conversion, DosErrorNumber(dos));
    }
  }
  while (conversion.ReadPosition < conversion.InputLength) {
    block.resize(static_cast<size_t>(std::min(ReadBlockSize, conversion.InputLength - conversion.ReadPosition)));
    DosReadBytes(dos, handle, block);
    if (DosFailed(dos)) return FailReading(conversion, unpacker.Output, unpacker.State.Gathered);
    conversion.ReadPosition += static_cast<int64_t>(block.size());
    if (!unpack(block)) return FailPass(conversion, DosErrorNumber(dos));
  }
  // The last cycle finds the end of the file; a record cut short by it stands for no word.
  ++unpacker.State.Cycles;
  ShowCycles(conversion, unpacker);
  if (!writeGathered()) return FailPass(conversion, DosErrorNumber(dos));
}
