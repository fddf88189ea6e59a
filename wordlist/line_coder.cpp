#include "wordlist/line_coder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/mask_span.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"

LineCoder StartLineCoder(const Conversion& conversion) {
  return StartLineCoder(static_cast<size_t>(conversion.WordLength), conversion.PrevWord, conversion.Options);
}

LineCoder StartLineCoder(size_t length, std::string_view prevWord, const HostOptions& options) {
  LineCoder coder;
  PackOutput& output = coder.Output;
  output.Length = length;
  const size_t room = output.Length + ChunkSlack;
  output.Words.assign(2 * room, '\0');
  output.State.Token = output.Words.data();
  output.State.Prev = output.State.Token + room;
  // A byte 0 never equals a byte of a word, so a shorter PrevWord compares as it would whole;
  // a longer one is compared over WordLength bytes, as by EncodeWord.
  prevWord.substr(0, output.Length).copy(output.State.Prev, output.Length);
  if (IsShortWord(output.Length)) {
    std::memcpy(&output.State.ShortPrev, output.State.Prev, sizeof output.State.ShortPrev);
  }
  output.Records.resize(OutputBlock + output.Length + 1 + ChunkSlack);
  coder.Rules = RulesFor(options);
  return coder;
}

namespace {

// Codes a short word held in a value (upper-cased, the bytes past it 0).
LEXPAK_ALWAYS_INLINE void PackShortWord(LineCoder& coder, LineState& state, uint64_t value) {
  const size_t record =
      EncodeShortWord(value, state.ShortPrev, coder.Output.Length, coder.Output.Records.data() + state.Gathered);
  if (record == 0) {
    ++state.Repeated;
    return;
  }
  state.Gathered += record;
  state.ShortPrev = value;
  ++state.Kept;
}

// Codes a line's first word when it has WordLength bytes; readable bytes may be read from
// where the word starts (at least its size).
// An ascii word holds no byte of 80h or more.
LEXPAK_ALWAYS_INLINE void PackWord(LineCoder& coder, LineState& state, const char* word, size_t size, size_t readable,
                                   bool ascii = false) {
  const size_t length = coder.Output.Length;
  if (size != length) return;
  if (IsShortWord(length)) {
    uint64_t value = 0;
    std::memcpy(&value, word, readable >= 8 ? 8 : length);
    value &= LowBytes(length);
    return PackShortWord(coder, state, ascii ? UpperAsciiChunk(value) : UpperIntlChunk(value));
  }
  UpperIntlInto(word, length, state.Token);
  const size_t record = EncodeWordInto(state.Token, state.Prev, length, coder.Output.Records.data() + state.Gathered);
  if (record == 0) {
    ++state.Repeated;
    return;
  }
  state.Gathered += record;
  std::swap(state.Token, state.Prev);
  ++state.Kept;
}

// The word the line rules give, when it is kept; "" otherwise. Kept apart from the loop over
// the lines, which it would otherwise slow down for the lines that never need it.
LEXPAK_NEVER_INLINE std::string_view WordByRules(LineCoder& coder, std::string_view line) {
  return KeptWord(coder.Rules, line);
}

// Codes a line whose first word, as the blanks cut it, is the size bytes at run (readable
// bytes may be read from there). Such a word with no ";" and no byte of 80h or more among the
// bytes that count is the word as it stands, or no word; only a word that may hold more than
// its bytes show goes to the rules.
LEXPAK_ALWAYS_INLINE void PackRun(LineCoder& coder, LineState& state, std::string_view line, const char* run,
                                  size_t size, size_t readable) {
  const size_t length = coder.Output.Length;
  // A word reduced to its letters is measured after the reduction; a line counted by class
  // has its class from the rules, which give the word the tests below would (any shorter
  // spelling needs bytes of the run, and a plain run too long stays too long).
  if (coder.Rules.Letters || coder.Rules.Report || (coder.Rules.UntilScored && coder.Rules.Counts.Scored == 0)) {
    const std::string_view word = WordByRules(coder, line);
    return PackWord(coder, state, word.data(), word.size(), word.size());
  }
  if (size < length) return;
  const bool plain = !HoldsRuleByte(run, size == length ? length : length + 1, readable);
  if (plain && size > length) return;
  if (plain && TakesPlainWords(coder.Rules)) return PackWord(coder, state, run, size, readable);
  const std::string_view word = WordByRules(coder, line);
  PackWord(coder, state, word.data(), word.size(), word.size());
}

// The first word of a line is what is coded. Every byte of code 32 or less separates, not only
// the blank: a reader splits records at such bytes, so a word holding one would read back as
// others. Upper-casing maps no byte across code 32 and keeps the length, so the word is cut and
// measured before it is cased. A plain line, known to hold no rule byte, is coded as it stands.
template <bool Plain>
LEXPAK_ALWAYS_INLINE void PackLine(LineCoder& coder, LineState& state, std::string_view line) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const size_t size = line.size();
  size_t start = 0;
  while (start < size && bytes[start] <= 32) ++start;
  const size_t end = static_cast<size_t>(FindByteBelow(line.data() + start, line.data() + size, 33) - line.data());
  if constexpr (Plain) {
    if (end == start) ++state.Blank;
    PackWord(coder, state, line.data() + start, end - start, size - start, true);
  } else {
    PackRun(coder, state, line, line.data() + start, end - start, size - start);
  }
}

// Packs the usual lines that end in the 64 bytes at line (CutUsualLines); stops after the line
// whose record fills the block.
LEXPAK_ALWAYS_INLINE size_t PackMaskedLines(LineCoder& coder, LineState& state, const char* line, int64_t& lines) {
  return CutUsualLines(line, lines, [&](size_t start, size_t size) {
    PackWord(coder, state, line + start, size, MaskReach - start, true);
    return state.Gathered >= OutputBlock;
  });
}

// Packs the plain lines that lie whole in bytes from taken on, until they run out or the
// gathered records fill a block: lines known to hold no rule byte, taken as such lines always
// were. Moves taken past them and returns how many there were.
int64_t PackPlainLines(LineCoder& coder, std::string_view bytes, size_t& taken) {
  LineState state = coder.Output.State;
  int64_t lines = 0;
  LineCut cut;
  // Spans of the usual lines are cut by their masks; the lines of any other span, and those
  // too near the end for a whole span, one at a time.
  size_t oneByOne = taken;
  while (state.Gathered < OutputBlock) {
    if (taken >= oneByOne && bytes.size() - taken >= MaskReach) {
      const size_t used = PackMaskedLines(coder, state, bytes.data() + taken, lines);
      taken += used;
      if (used != 0) continue;
      oneByOne = taken + MaskSpan;
    }
    const std::string_view rest(bytes.data() + taken, bytes.size() - taken);
    if (CutWordLine(rest, LineBufferSize, cut)) {
      PackWord(coder, state, cut.Line.data(), cut.Line.size(), rest.size(), true);
    } else if (CutWholeLine(rest, LineBufferSize, cut)) {
      PackLine<true>(coder, state, cut.Line);
    } else {
      break;
    }
    taken += cut.Length;
    ++lines;
  }
  coder.Output.State = state;
  return lines;
}

}  // namespace

size_t PlainLinesEnd(const WordRules& rules, RuleBytesAhead& ahead, std::string_view bytes, size_t taken) {
  if (!TakesPlainWords(rules)) return taken;  // a plain line has no score, and letters to reduce
  const char* const end = bytes.data() + bytes.size();
  const char* const rule = PassRuleBytes(ahead, bytes.data() + taken, end);
  if (rule == end) return bytes.size();
  size_t at = static_cast<size_t>(rule - bytes.data());
  while (at > taken && bytes[at - 1] != '\r' && bytes[at - 1] != '\n') --at;
  return at;
}

void PackReadLine(LineCoder& coder, std::string_view line) {
  NoteLine(coder.NotUtf8, line, coder.LinesBefore + 1);
  if (coder.Rules.FirstLine) {
    const std::string_view word = WordByRules(coder, line);
    PackWord(coder, coder.Output.State, word.data(), word.size(), word.size());
  } else {
    PackLine<false>(coder, coder.Output.State, line);
  }
}

// Stretches of plain lines go through PackPlainLines; each line around a rule byte is tested.
int64_t PackWholeLines(LineCoder& coder, std::string_view bytes, size_t& taken) {
  LineState& state = coder.Output.State;
  int64_t lines = 0;
  LineCut cut;
  // The first line of the file may begin with a byte-order mark, which only the rules know.
  if (coder.Rules.FirstLine) {
    if (!CutWholeLine(bytes.substr(taken), LineBufferSize, cut)) return 0;
    NoteLine(coder.NotUtf8, cut.Line, coder.LinesBefore + 1);
    const std::string_view word = WordByRules(coder, cut.Line);
    PackWord(coder, state, word.data(), word.size(), word.size());
    taken += cut.Length;
    ++lines;
  }
  while (state.Gathered < OutputBlock) {
    const size_t plainEnd = PlainLinesEnd(coder.Rules, coder.Ahead, bytes, taken);
    if (plainEnd > taken) {
      lines += PackPlainLines(coder, bytes.substr(0, plainEnd), taken);
      if (state.Gathered >= OutputBlock) break;
    }
    // The line where the plain ones stopped, tested.
    const std::string_view rest = bytes.substr(taken);
    if (!CutWholeLine(rest, LineBufferSize, cut)) break;
    NoteLine(coder.NotUtf8, cut.Line, coder.LinesBefore + lines + 1);
    PackLine<false>(coder, state, cut.Line);
    taken += cut.Length;
    ++lines;
  }
  return lines;
}

// A line too long for the line buffer holds a stretch of bytes with no line end that covers a
// whole aligned block of half its size; where no block is without one, no line is that long,
// and otherwise the lines are cut one by one.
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

void TakeLineCounts(Conversion& conversion, LineCoder& coder) {
  conversion.Dropped += coder.Rules.Counts;
  conversion.Dropped.NoWord += coder.Output.State.Blank;
  conversion.NotUtf8.Add(coder.NotUtf8, 0);
  coder.NotUtf8 = NotUtf8Lines{};
  coder.Rules.Counts = LineCounts{};
  coder.Output.State.Blank = 0;
}
