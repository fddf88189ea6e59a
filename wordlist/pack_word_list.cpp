#include "wordlist/pack_word_list.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_word.h"
#include "wordlist/progress_counter.h"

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
LEXPAK_ALWAYS_INLINE void PackWord(Packer& packer, LineState& state, const char* word, size_t size,
                                            size_t readable, bool ascii = false) {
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
LEXPAK_ALWAYS_INLINE void PackRun(Packer& packer, LineState& state, std::string_view line, const char* run,
                                           size_t size, size_t readable) {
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

}  // namespace

void PackWordList(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  Packer packer = StartPacker(conversion);
  const auto writeGathered = [&] { return WriteGathered(conversion, packer.Output, packer.State.Gathered); };
  std::string LineBuffer(LineBufferSize, ' ');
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
