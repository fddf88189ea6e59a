#include "wordlist/pack_word_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/cache_lines.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_word.h"
#include "wordlist/progress_counter.h"
#include "wordlist/worker_crew.h"

namespace {

// The line buffer: the longest line read whole has one byte less.
constexpr size_t LineBufferSize = 2048;

// What changes with every line, apart from the rest: the loop over the lines works on a copy
// of it that can stay in registers, where bytes stored into the buffers might otherwise be
// any variable in memory and force it to be read again.
struct LineState {
  char* Token = nullptr;   // the line's word, upper-cased
  char* Prev = nullptr;    // the last word written (zero bytes before the first)
  uint64_t ShortPrev = 0;  // Prev of a short word (gridlex_format.h)
  size_t Gathered = 0;     // bytes of Output waiting to be written
  bool Wrote = false;
};

struct Packer {
  size_t Length = 0;   // WordLength
  std::string Words;   // room for Token and Prev
  std::string Output;  // OutputBlock bytes and room for one more record
  LineState State;
  const int64_t* MinScore = nullptr;  // the lowest score kept, when scores count
  bool FirstLine = true;              // the next line is the file's first
  LineScratch Scratch;
  RuleBytesAhead Ahead;  // where the rule bytes lie in the bytes read ahead
};

Packer StartPacker(const Conversion& conversion) {
  Packer packer;
  packer.Length = static_cast<size_t>(conversion.WordLength);
  const size_t room = packer.Length + ChunkSlack;
  packer.Words.assign(2 * room, '\0');
  packer.State.Token = packer.Words.data();
  packer.State.Prev = packer.State.Token + room;
  // A byte 0 never equals a byte of a word, so a shorter PrevWord compares as it would whole;
  // a longer one is compared over WordLength bytes, as by EncodeWord.
  conversion.PrevWord.copy(packer.State.Prev, packer.Length);
  if (IsShortWord(packer.Length)) {
    std::memcpy(&packer.State.ShortPrev, packer.State.Prev, sizeof packer.State.ShortPrev);
  }
  packer.Output.resize(OutputBlock + packer.Length + 1 + ChunkSlack);
  if (conversion.Options.MinScore) packer.MinScore = &*conversion.Options.MinScore;
  return packer;
}

// Codes a short word held in a value (upper-cased, the bytes past it 0).
LEXPAK_ALWAYS_INLINE void PackShortWord(Packer& packer, LineState& state, uint64_t value) {
  const size_t record = EncodeShortWord(value, state.ShortPrev, packer.Length, packer.Output.data() + state.Gathered);
  if (record == 0) return;
  state.Gathered += record;
  state.ShortPrev = value;
  state.Wrote = true;
}

// Codes a line's first word when it has WordLength bytes; readable bytes may be read from
// where the word starts (at least its size).
// An ascii word holds no byte of 80h or more.
LEXPAK_ALWAYS_INLINE void PackWord(Packer& packer, LineState& state, const char* word, size_t size, size_t readable,
                                   bool ascii = false) {
  const size_t length = packer.Length;
  if (size != length) return;
  if (IsShortWord(length)) {
    uint64_t value = 0;
    std::memcpy(&value, word, readable >= 8 ? 8 : length);
    value &= LowBytes(length);
    return PackShortWord(packer, state, ascii ? UpperAsciiChunk(value) : UpperIntlChunk(value));
  }
  UpperIntlInto(word, length, state.Token);
  const size_t record = EncodeWordInto(state.Token, state.Prev, length, packer.Output.data() + state.Gathered);
  if (record == 0) return;
  state.Gathered += record;
  std::swap(state.Token, state.Prev);
  state.Wrote = true;
}

// The word the line rules give, when it is kept; "" otherwise. Kept apart from the loop over
// the lines, which it would otherwise slow down for the lines that never need it.
LEXPAK_NEVER_INLINE std::string_view WordByRules(Packer& packer, std::string_view line) {
  const LineEntry entry = ReadLineEntry(packer.Scratch, line, packer.FirstLine);
  packer.FirstLine = false;
  return KeepsEntry(entry, packer.MinScore) ? entry.Word : std::string_view();
}

// Codes a line whose first word, as the blanks cut it, is the size bytes at run (readable
// bytes may be read from there). Such a word with no ";" and no byte of 80h or more among the
// bytes that count is the word as it stands, or no word; only a word that may hold more than
// its bytes show goes to the rules.
LEXPAK_ALWAYS_INLINE void PackRun(Packer& packer, LineState& state, std::string_view line, const char* run, size_t size,
                                  size_t readable) {
  const size_t length = packer.Length;
  if (size < length) return;
  const bool plain = !HoldsRuleByte(run, size == length ? length : length + 1, readable);
  if (plain && size > length) return;
  if (plain && packer.MinScore == nullptr) return PackWord(packer, state, run, size, readable);
  const std::string_view word = WordByRules(packer, line);
  PackWord(packer, state, word.data(), word.size(), word.size());
}

// The first word of a line is what is coded. Every byte of code 32 or less separates, not only
// the blank: a reader splits records at such bytes, so a word holding one would read back as
// others. Upper-casing maps no byte across code 32 and keeps the length, so the word is cut and
// measured before it is cased. A plain line, known to hold no rule byte, is coded as it stands.
template <bool Plain>
LEXPAK_ALWAYS_INLINE void PackLine(Packer& packer, LineState& state, std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  size_t start = 0;
  while (start < size && bytes[start] <= 32) ++start;
  const size_t end = static_cast<size_t>(FindByteBelow(line.data() + start, line.data() + size, 33) - line.data());
  if constexpr (Plain) {
    PackWord(packer, state, line.data() + start, end - start, size - start, true);
  } else {
    PackRun(packer, state, line, line.data() + start, end - start, size - start);
  }
}

// Packs the plain lines that lie whole in bytes from taken on, until they run out or the
// gathered records fill a block: lines known to hold no rule byte, taken as such lines always
// were. Moves taken past them and returns how many there were.
// The bytes a span of lines is cut from by its masks, and how far past them a word may be
// read in one load of eight.
constexpr size_t MaskSpan = 64;
constexpr size_t MaskReach = MaskSpan + 8;

// Packs the lines that end in the 64 bytes at line, which begins a line, when every line there
// is the usual one: a word and CR LF or LF alone (no blank, control byte or empty line). Each
// line is then cut from the masks alone, with no scan that waits for the line before. Counts
// the lines into lines and returns the bytes they take; 0 when the span is not of that kind
// (or its first line runs past it). Stops after the line whose record fills the block.
LEXPAK_ALWAYS_INLINE size_t PackMaskedLines(Packer& packer, LineState& state, const char* line, int64_t& lines) {
  const LineMasks masks = LineMasksOf(line);
  const uint64_t separators = masks.Separators;
  const uint64_t afterReturn = masks.Returns << 1;
  const uint64_t afterSeparator = (separators << 1) | 1;  // the byte before line is a line end
  // A return is followed by a feed (one in the last byte belongs to a line left for later);
  // no line end begins an empty line; every separator ends a line.
  if (separators != (masks.Returns | masks.Feeds) || (afterReturn & ~masks.Feeds) != 0 ||
      ((masks.Returns | (masks.Feeds & ~afterReturn)) & afterSeparator) != 0) {
    return 0;
  }
  uint64_t feeds = masks.Feeds;
  uint64_t wordEnds = separators & ~afterSeparator;
  size_t start = 0;
  while (feeds != 0) {
    const auto end = static_cast<size_t>(std::countr_zero(wordEnds));
    PackWord(packer, state, line + start, end - start, MaskReach - start, true);
    start = static_cast<size_t>(std::countr_zero(feeds)) + 1;
    feeds &= feeds - 1;
    wordEnds &= wordEnds - 1;
    ++lines;
    if (state.Gathered >= OutputBlock) break;
  }
  return start;
}

int64_t PackPlainLines(Packer& packer, std::string_view bytes, size_t& taken) {
  LineState state = packer.State;
  int64_t lines = 0;
  LineCut cut;
  // Spans of the usual lines are cut by their masks; the lines of any other span, and those
  // too near the end for a whole span, one at a time.
  size_t oneByOne = taken;
  while (state.Gathered < OutputBlock) {
    if (taken >= oneByOne && bytes.size() - taken >= MaskReach) {
      const size_t used = PackMaskedLines(packer, state, bytes.data() + taken, lines);
      taken += used;
      if (used != 0) continue;
      oneByOne = taken + MaskSpan;
    }
    const std::string_view rest(bytes.data() + taken, bytes.size() - taken);
    if (CutWordLine(rest, LineBufferSize, cut)) {
      PackWord(packer, state, cut.Line.data(), cut.Line.size(), rest.size(), true);
    } else if (CutWholeLine(rest, LineBufferSize, cut)) {
      PackLine<true>(packer, state, cut.Line);
    } else {
      break;
    }
    taken += cut.Length;
    ++lines;
  }
  packer.State = state;
  return lines;
}

// The first of bytes from taken on that does not begin a plain line, or the end: the start
// of the line that holds the next rule byte. A line whose end is the last byte before it may
// still be cut short there (its carriage return wants the byte after it), and then goes with
// the lines that are tested.
size_t PlainEnd(Packer& packer, std::string_view bytes, size_t taken) {
  if (packer.MinScore != nullptr) return taken;  // a plain line has no score
  const char* const end = bytes.data() + bytes.size();
  const char* const rule = PassRuleBytes(packer.Ahead, bytes.data() + taken, end);
  if (rule == end) return bytes.size();
  size_t at = static_cast<size_t>(rule - bytes.data());
  while (at > taken && bytes[at - 1] != '\r' && bytes[at - 1] != '\n') --at;
  return at;
}

// Packs the lines that lie whole in bytes from taken on, until they run out or the gathered
// records fill a block; moves taken past them and returns how many there were. Stretches of
// plain lines go through PackPlainLines; each line around a rule byte is tested.
int64_t PackWholeLines(Packer& packer, std::string_view bytes, size_t& taken) {
  int64_t lines = 0;
  LineCut cut;
  // The first line of the file may begin with a byte-order mark, which only the rules know.
  if (packer.FirstLine) {
    if (!CutWholeLine(bytes.substr(taken), LineBufferSize, cut)) return 0;
    const std::string_view word = WordByRules(packer, cut.Line);
    PackWord(packer, packer.State, word.data(), word.size(), word.size());
    taken += cut.Length;
    ++lines;
  }
  while (packer.State.Gathered < OutputBlock) {
    const size_t plainEnd = PlainEnd(packer, bytes, taken);
    if (plainEnd > taken) {
      lines += PackPlainLines(packer, bytes.substr(0, plainEnd), taken);
      if (packer.State.Gathered >= OutputBlock) break;
    }
    // The line where the plain ones stopped, tested.
    const std::string_view rest = bytes.substr(taken);
    if (!CutWholeLine(rest, LineBufferSize, cut)) break;
    PackLine<false>(packer, packer.State, cut.Line);
    taken += cut.Length;
    ++lines;
  }
  return lines;
}

// Spreading the work over workers. The pass's thread makes every call of the host that the
// loop of one worker makes, in the same order and with the same sizes: it takes the whole
// lines of each read-ahead window, and the line after them the long way, as that loop does
// (which lines those are depends on the bytes alone), and hands them out in chunks: where the
// host read them when it lends its buffer, else copied. Workers code each chunk on its own, its first word against no
// word at all, so that its first record is a whole word. The pass's thread then takes the chunks in file order: it
// codes that first word again against the last word kept before the chunk, gathers the records, writes them in the very
// blocks the one-worker loop writes, and moves the counter where that loop moves it. Reading runs ahead of writing by a
// few chunks, so a failure is taken where the one-worker loop meets it: a write's at its block, a read's after every
// record of the lines before it.

// The threads that code chunks at most, the pass's own included. The pass's thread, which reads
// and writes every byte, keeps fewer than that busy; the spare ones take up the slack when one
// is held up (on a shared machine, by other work), so that no chunk waits for a thread and the
// pass's own thread never has to code one. Each costs a chunk slot of about 1 MB of memory.
constexpr size_t MostWorkers = 6;

// The lines of a chunk, in the order of the file.
struct ChunkPiece {
  size_t Begin = 0;  // the piece's bytes in the chunk, when they were copied there
  size_t End = 0;
  // Or the bytes where the host read them, which it lends while Keep holds them.
  std::string_view Lent;
  std::shared_ptr<const char[]> Keep;
  bool LongWay = false;     // one line the line reader gave, else whole lines of a window
  bool EndsWindow = false;  // the last piece of a window's whole lines
  int64_t Lines = 0;        // set by the coder
  size_t RecordsEnd = 0;    // where the piece's records end in Records
};

struct ChunkWork {
  CrewJob Job;
  Packer Coder;
  std::string Bytes;  // the lines a host did not lend
  size_t Size = 0;    // the bytes of all its lines
  std::vector<ChunkPiece> Pieces;
  bool FirstLine = false;  // the chunk begins the file
  std::string Records;
};

// Codes a line as the line reader gave it.
void PackLongLine(Packer& packer, std::string_view line) {
  if (packer.FirstLine) {
    const std::string_view word = WordByRules(packer, line);
    PackWord(packer, packer.State, word.data(), word.size(), word.size());
  } else {
    PackLine<false>(packer, packer.State, line);
  }
}

void CodeChunk(ChunkWork& chunk) {
  Packer& coder = chunk.Coder;
  std::memset(coder.Words.data(), 0, coder.Words.size());
  coder.State.ShortPrev = 0;
  coder.State.Gathered = 0;
  coder.State.Wrote = false;
  coder.FirstLine = chunk.FirstLine;
  chunk.Records.clear();
  const auto keep = [&] {
    chunk.Records.append(coder.Output.data(), coder.State.Gathered);
    coder.State.Gathered = 0;
  };
  for (ChunkPiece& piece : chunk.Pieces) {
    const std::string_view bytes =
        piece.Keep ? piece.Lent : std::string_view(chunk.Bytes.data() + piece.Begin, piece.End - piece.Begin);
    if (piece.LongWay) {
      piece.Lines = 1;
      PackLongLine(coder, bytes);
    } else {
      coder.Ahead = RuleBytesAhead{};
      size_t taken = 0;
      piece.Lines = 0;
      for (;;) {
        piece.Lines += PackWholeLines(coder, bytes, taken);
        if (coder.State.Gathered < OutputBlock) break;
        keep();
      }
      if (taken < bytes.size()) {
        // A last line that a carriage return ends, cut from the window where the byte after
        // it (no line feed) showed that the return ends it.
        std::string_view line = bytes.substr(taken, bytes.size() - taken - 1);
        DropEndOfFileMark(line);
        PackLongLine(coder, line);
        ++piece.Lines;
      }
    }
    keep();
    piece.RecordsEnd = chunk.Records.size();
  }
  // The host reads into its buffers again once no chunk holds them: it finds them in no
  // worker's caches.
  for (const ChunkPiece& piece : chunk.Pieces) {
    if (piece.Keep) DropCacheLines(piece.Lent);
  }
}

// How far the lines of bytes lie whole, as the whole-line loop takes them: up to the last line
// end, unless a line there is too long for the line buffer. Such a line holds a stretch of
// bytes with no line end that covers a whole aligned block of half its size; where no block is
// without one, no line is that long, and otherwise the lines are cut one by one.
size_t WholeLinesIn(std::string_view bytes) {
  size_t end = bytes.size();
  // A carriage return in the last byte waits for the byte after it, which may be a feed.
  while (end > 0 && bytes[end - 1] != '\n' && (bytes[end - 1] != '\r' || end == bytes.size())) --end;
  constexpr size_t Block = LineBufferSize / 2;
  for (size_t at = 0; at + Block <= end; at += Block) {
    if (FindLineEnd(bytes.data() + at, bytes.data() + at + Block) != bytes.data() + at + Block) continue;
    size_t taken = 0;
    LineCut cut;
    while (CutWholeLine(bytes.substr(taken), LineBufferSize, cut)) taken += cut.Length;
    return taken;
  }
  return end;
}

struct PackCrew {
  size_t Workers = 0;
  std::vector<std::unique_ptr<ChunkWork>> Slots;  // the chunks in flight, at most
  size_t ChunkBytes = 0;
  size_t Started = 0;       // chunks handed to the crew
  size_t Finished = 0;      // chunks taken into the output
  int64_t WindowLines = 0;  // the lines of the window being taken, counted once it is written
  // No threads until a first chunk fills up: a short list is coded on the pass's own thread.
  // Last, so that its threads have ended before the chunks' memory goes back to the system,
  // which would otherwise interrupt every processor that runs one of them.
  std::unique_ptr<WorkerCrew> Crew = std::make_unique<WorkerCrew>(0);

  PackCrew(const Conversion& conversion, size_t workers)
      : Workers(workers), ChunkBytes(std::max<size_t>(conversion.ChunkBytes, 1)) {
    Conversion blank;  // a coder starts with no word before its chunk
    blank.WordLength = conversion.WordLength;
    for (size_t i = 0; i < workers + 2; ++i) {
      auto work = std::make_unique<ChunkWork>();
      work->Coder = StartPacker(blank);
      work->Coder.MinScore = conversion.Options.MinScore ? &*conversion.Options.MinScore : nullptr;
      // A chunk runs past its size by at most one window's lines or one line the long way;
      // its buffers are made once, not grown again and again while the crew works.
      work->Bytes.reserve(ChunkBytes + OutputBlock + LineBufferSize);
      work->Records.reserve(ChunkBytes + OutputBlock + LineBufferSize);
      ChunkWork* const chunk = work.get();
      work->Job.Work = [chunk] { CodeChunk(*chunk); };
      Slots.push_back(std::move(work));
    }
  }
  ~PackCrew() {
    // A chunk still with the crew may be coding; it is waited for before its bytes go.
    for (; Finished < Started; ++Finished) Crew->Wait(Slots[Finished % Slots.size()]->Job);
  }
  PackCrew(const PackCrew&) = delete;
  PackCrew& operator=(const PackCrew&) = delete;

  ChunkWork& Filling() { return *Slots[Started % Slots.size()]; }
};

// Adds records (whole ones) to the gathered output, writing each time it reaches a block
// after the record that reached it. False when a write failed.
bool GatherRecords(Conversion& conversion, Packer& packer, std::string_view records) {
  LineState& state = packer.State;
  while (!records.empty()) {
    const size_t room = OutputBlock - state.Gathered;
    size_t cut = records.size();
    // A record begins with its marker, the only byte of 32 or less that records hold.
    if (cut >= room) {
      cut = static_cast<size_t>(FindByteBelow(records.data() + room, records.data() + cut, 33) - records.data());
    }
    if (state.Gathered == 0 && cut >= OutputBlock) {
      // A whole block in one piece goes out from where it lies.
      DosWrite(*conversion.Dos, conversion.OutputHandle, records.substr(0, cut));
      if (DosFailed(*conversion.Dos)) return false;
      records.remove_prefix(cut);
      continue;
    }
    std::memcpy(packer.Output.data() + state.Gathered, records.data(), cut);
    state.Gathered += cut;
    records.remove_prefix(cut);
    if (state.Gathered >= OutputBlock && !WriteGathered(conversion, packer.Output, state.Gathered)) return false;
  }
  return true;
}

// Takes a coded chunk into the output, its first word coded again against the last word kept
// before it. False when a write failed.
bool TakeRecords(Conversion& conversion, Packer& packer, PackCrew& crew, const ChunkWork& chunk) {
  const Packer& coder = chunk.Coder;
  const size_t length = packer.Length;
  LineState& state = packer.State;
  std::string_view records(chunk.Records);
  std::string first;  // the first record, coded again
  if (coder.State.Wrote) {
    // The chunk's first record is a whole word: its marker and the word.
    first.resize(length + 1 + ChunkSlack);
    records.copy(state.Token, length, 1);
    if (IsShortWord(length)) {
      uint64_t value = 0;
      std::memcpy(&value, state.Token, sizeof value);
      value &= LowBytes(length);
      first.resize(EncodeShortWord(value, state.ShortPrev, length, first.data()));
      state.ShortPrev = coder.State.ShortPrev;
    } else {
      first.resize(EncodeWordInto(state.Token, state.Prev, length, first.data()));
      std::memcpy(state.Prev, coder.State.Prev, length);
    }
    state.Wrote = true;
  }
  size_t from = 0;
  for (const ChunkPiece& piece : chunk.Pieces) {
    if (piece.LongWay) AdvanceProgress(conversion);
    std::string_view own = records.substr(from, piece.RecordsEnd - from);
    if (from == 0 && coder.State.Wrote && !own.empty()) {
      own.remove_prefix(1 + length);
      if (!GatherRecords(conversion, packer, first)) return false;
    }
    from = piece.RecordsEnd;
    if (!GatherRecords(conversion, packer, own)) return false;
    if (piece.LongWay) continue;
    crew.WindowLines += piece.Lines;
    if (piece.EndsWindow && crew.WindowLines > 0) AdvanceProgress(conversion, crew.WindowLines);
    if (piece.EndsWindow) crew.WindowLines = 0;
  }
  return true;
}

// Takes the oldest chunk in flight into the output and frees its slot. False when a write
// failed.
bool TakeChunk(Conversion& conversion, Packer& packer, PackCrew& crew) {
  ChunkWork& chunk = *crew.Slots[crew.Finished % crew.Slots.size()];
  crew.Crew->Wait(chunk.Job);
  ++crew.Finished;
  const bool wrote = TakeRecords(conversion, packer, crew, chunk);
  chunk.Pieces.clear();
  return wrote;
}

// Hands the chunk being filled to the crew, once it holds anything, and frees the slot the
// next one is filled in. The last chunk of a list that never filled one is coded at once.
// False when a write failed.
bool StartChunk(Conversion& conversion, Packer& packer, PackCrew& crew, bool last = false) {
  ChunkWork& chunk = crew.Filling();
  if (chunk.Pieces.empty()) return true;
  if (!last && crew.Crew->Threads() == 0) crew.Crew = std::make_unique<WorkerCrew>(crew.Workers - 1);
  crew.Crew->Start(chunk.Job);
  ++crew.Started;
  if (crew.Started - crew.Finished < crew.Slots.size()) return true;
  return TakeChunk(conversion, packer, crew);
}

// The chunk being filled, readied when it holds nothing yet.
ChunkWork& FillingChunk(PackCrew& crew) {
  ChunkWork& chunk = crew.Filling();
  if (chunk.Pieces.empty()) {
    chunk.Bytes.clear();
    chunk.Size = 0;
  }
  return chunk;
}

// Adds a piece of lines to the chunk being filled: the bytes themselves, or where they lie
// when keep holds them there.
ChunkPiece& AddPiece(PackCrew& crew, std::string_view bytes, bool firstLine,
                     const std::shared_ptr<const char[]>& keep = {}) {
  ChunkWork& chunk = FillingChunk(crew);
  if (chunk.Pieces.empty()) chunk.FirstLine = firstLine;
  ChunkPiece& piece = chunk.Pieces.emplace_back();
  if (keep) {
    piece.Lent = bytes;
    piece.Keep = keep;
  } else {
    piece.Begin = chunk.Bytes.size();
    chunk.Bytes.append(bytes);
    piece.End = chunk.Bytes.size();
  }
  chunk.Size += bytes.size();
  return piece;
}

// Adds a window's whole lines, cut at line feeds where the chunks fill up. False when a write
// failed.
bool AddWindowLines(Conversion& conversion, Packer& packer, PackCrew& crew, std::string_view lines, bool& firstLine,
                    const std::shared_ptr<const char[]>& keep) {
  while (!lines.empty()) {
    const ChunkWork& chunk = FillingChunk(crew);
    const size_t room = crew.ChunkBytes > chunk.Size ? crew.ChunkBytes - chunk.Size : 1;
    size_t cut = lines.size();
    if (cut > room) {
      // The byte after a line feed always begins a line.
      const void* feed = std::memchr(lines.data() + room - 1, '\n', lines.size() - (room - 1));
      if (feed != nullptr) cut = static_cast<size_t>(static_cast<const char*>(feed) - lines.data()) + 1;
    }
    AddPiece(crew, lines.substr(0, cut), firstLine, keep).EndsWindow = cut == lines.size();
    firstLine = false;
    lines.remove_prefix(cut);
    if (crew.Filling().Size >= crew.ChunkBytes && !StartChunk(conversion, packer, crew)) return false;
  }
  return true;
}

// Takes every chunk still in flight into the output. False when a write failed.
bool TakeAllChunks(Conversion& conversion, Packer& packer, PackCrew& crew) {
  if (!StartChunk(conversion, packer, crew, true)) return false;
  while (crew.Finished < crew.Started) {
    if (!TakeChunk(conversion, packer, crew)) return false;
  }
  return true;
}

void EndPass(Conversion& conversion, Packer& packer) {
  LineState& state = packer.State;
  packer.Output[state.Gathered++] = EndByte;
  if (IsShortWord(packer.Length)) std::memcpy(state.Prev, &state.ShortPrev, packer.Length);
  if (state.Wrote) conversion.PrevWord.assign(state.Prev, packer.Length);
  if (!WriteGathered(conversion, packer.Output, state.Gathered))
    return FailPass(conversion, DosErrorNumber(*conversion.Dos));
}

void PackOnCrew(Conversion& conversion, Packer& packer) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  PackCrew crew(conversion, std::min(conversion.Workers, MostWorkers));
  std::string LineBuffer(LineBufferSize, ' ');
  bool firstLine = packer.FirstLine;
  const auto failWriting = [&] { FailPass(conversion, DosErrorNumber(dos)); };
  bool stream = false;
  bool readFailed = false;
  int16_t readFailure = 0;
  for (;;) {
    const std::string_view ahead = DosReadAhead(dos, handle);
    const size_t taken = WholeLinesIn(ahead);
    // A host that lends its window spares the copy: the bytes stay where it read them.
    const std::shared_ptr<const char[]> keep = DosKeepAhead(dos, handle);
    if (!AddWindowLines(conversion, packer, crew, ahead.substr(0, taken), firstLine, keep)) return failWriting();
    // The next read of a stream may wait for the user, who must see the lines so far counted.
    stream = stream || DosAheadIsStream(dos, handle);
    DosTakeAhead(dos, handle, taken);
    if (stream && !TakeAllChunks(conversion, packer, crew)) return failWriting();
    if (DosAtEnd(dos, handle) == DosTrue) {
      readFailed = DosFailed(dos) == DosTrue;
      readFailure = DosErrorNumber(dos);
      break;
    }
    const std::string line = DosReadLine(dos, handle, LineBuffer);
    if (DosFailed(dos)) {
      readFailed = true;
      readFailure = DosErrorNumber(dos);
      break;
    }
    AddPiece(crew, line, firstLine).LongWay = true;
    firstLine = false;
    // So may any read where the host shows no bytes ahead.
    stream = stream || DosAheadIsStream(dos, handle);
    if (stream || ahead.empty()) {
      if (!TakeAllChunks(conversion, packer, crew)) return failWriting();
    } else if (crew.Filling().Size >= crew.ChunkBytes && !StartChunk(conversion, packer, crew)) {
      return failWriting();
    }
  }
  if (!TakeAllChunks(conversion, packer, crew)) return failWriting();
  if (!readFailed) return EndPass(conversion, packer);
  // What was gathered came from the lines before the failed read.
  if (!WriteGathered(conversion, packer.Output, packer.State.Gathered)) return failWriting();
  FailPass(conversion, readFailure);
}

}  // namespace

void PackWordList(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  Packer packer = StartPacker(conversion);
  const auto writeGathered = [&] { return WriteGathered(conversion, packer.Output, packer.State.Gathered); };
  std::string LineBuffer(LineBufferSize, ' ');
  size_t linesBytes = 0;  // taken from the windows so far
  for (;;) {
    // The lines that lie whole in the bytes already read are taken from them at once: each is
    // the line that the end test and the line reader would give, and nothing can fail.
    const std::string_view ahead = DosReadAhead(dos, handle);
    packer.Ahead = RuleBytesAhead{};  // the bytes are new
    size_t taken = 0;
    int64_t lines = 0;
    for (;;) {
      lines += PackWholeLines(packer, ahead, taken);
      if (packer.State.Gathered < OutputBlock) break;
      if (!writeGathered()) return FailPass(conversion, DosErrorNumber(dos));
    }
    DosTakeAhead(dos, handle, taken);
    if (lines > 0) AdvanceProgress(conversion, lines);
    // A list that has filled a few chunks goes on over the workers, from the same point of
    // its loop: a short one never starts their threads.
    linesBytes += taken;
    if (conversion.Workers > 1 && linesBytes >= SpreadFromChunks * conversion.ChunkBytes)
      return PackOnCrew(conversion, packer);

    // The next line goes the long way: the end of the file, a line that runs past the bytes
    // read so far, or one too long for the buffer.
    if (DosAtEnd(dos, handle) == DosTrue) {
      // The end test also answers the end when its probe read failed; that is a failure,
      // not the end of the list.
      if (DosFailed(dos)) return FailReading(conversion, packer.Output, packer.State.Gathered);
      break;
    }
    const std::string line = DosReadLine(dos, handle, LineBuffer);
    if (DosFailed(dos)) return FailReading(conversion, packer.Output, packer.State.Gathered);
    AdvanceProgress(conversion);
    if (packer.FirstLine) {
      const std::string_view word = WordByRules(packer, line);
      PackWord(packer, packer.State, word.data(), word.size(), word.size());
    } else {
      PackLine<false>(packer, packer.State, line);
    }
    if (packer.State.Gathered >= OutputBlock && !writeGathered()) {
      return FailPass(conversion, DosErrorNumber(dos));
    }
  }
  LineState& state = packer.State;
  packer.Output[state.Gathered++] = EndByte;
  if (IsShortWord(packer.Length)) std::memcpy(state.Prev, &state.ShortPrev, packer.Length);
  if (state.Wrote) conversion.PrevWord.assign(state.Prev, packer.Length);
  if (!writeGathered()) return FailPass(conversion, DosErrorNumber(dos));
}
