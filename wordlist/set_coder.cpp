#include "wordlist/set_coder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/mask_span.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_word.h"

namespace {

// The member that takes words of size bytes, or nullptr.
LEXPAK_ALWAYS_INLINE MemberCoder* MemberFor(SetPacker& packer, size_t size) {
  const int8_t index = size < packer.MemberOf.size() ? packer.MemberOf[size] : int8_t{-1};
  return index < 0 ? nullptr : &packer.Members[static_cast<size_t>(index)];
}

#if !LEXPAK_HAVE_SSE2
// The chunks of 64 bits (the first byte in the low bits) at at, and back.
inline uint64_t LoadChunk(const char* at) {
  uint64_t chunk = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&chunk, at, sizeof chunk);
  } else {
    for (unsigned i = 0; i < 8; ++i) chunk |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  }
  return chunk;
}

inline void StoreChunk(char* at, uint64_t chunk) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &chunk, sizeof chunk);
  } else {
    for (unsigned i = 0; i < 8; ++i) at[i] = static_cast<char>(chunk >> (8 * i));
  }
}
#endif

#if LEXPAK_HAVE_SSE2
// UpperAsciiChunk for 16 bytes. Each byte is cased on its own: a byte of 80h or more stays.
LEXPAK_ALWAYS_INLINE __m128i UpperAscii16(__m128i bytes) {
  // a to z become the 26 lowest signed bytes, and only they.
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - 'a')));
  const __m128i small = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 26)));
  return _mm_sub_epi8(bytes, _mm_and_si128(small, _mm_set1_epi8('a' - 'A')));
}
#endif

// Codes the word at word (its member's length, up to ChunkedWords bytes, 2 * ChunkedWords
// readable there) against the member's previous word, with no branch that follows the word's
// bytes but the one that finds it equal: the shared bytes are counted from a mask of the bytes
// that differ, and the record's data is loaded again from where the word lies, past the shared
// bytes, rather than moved out of what was just stored. Bytes past the record are stored too,
// and later records or the end byte take their place. An ascii word (and the bytes after it in
// reach) is upper-cased here; any other comes upper-cased. True when the records gathered have
// filled a block.
template <bool Ascii>
LEXPAK_ALWAYS_INLINE bool CodeChunked(MemberCoder& member, const char* word) {
  LineState& state = member.Output.State;
  char* const record = member.Output.Records.data() + state.Gathered;
  size_t shared = 0;
#if LEXPAK_HAVE_SSE2
  const auto cased = [](__m128i bytes) { return Ascii ? UpperAscii16(bytes) : bytes; };
  auto* const prev = reinterpret_cast<__m128i*>(member.Prev);
  const auto* const masks = reinterpret_cast<const __m128i*>(member.Masks);
  const __m128i low = _mm_and_si128(cased(_mm_loadu_si128(reinterpret_cast<const __m128i*>(word))), masks[0]);
  const __m128i high = _mm_and_si128(cased(_mm_loadu_si128(reinterpret_cast<const __m128i*>(word + 16))), masks[1]);
  const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, prev[0]))) |
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, prev[1]))) << 16;
  if (same == ~uint32_t{0}) {  // the word equals the one before
    ++state.Repeated;
    return false;
  }
  shared = static_cast<size_t>(std::countr_zero(~same));
  prev[0] = low;
  prev[1] = high;
  const char* const data = word + shared;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 1),
                   cased(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 17),
                   cased(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16))));
#else
  // The ascii casing carries only into the bytes after a byte, which past the word are masked
  // off or lie past the record.
  const auto cased = [](uint64_t bytes) { return Ascii ? UpperAsciiChunk(bytes) : bytes; };
  uint64_t chunks[WordChunks];
  unsigned differing = 0;
  uint64_t differ[WordChunks];
  for (size_t i = 0; i < WordChunks; ++i) {
    chunks[i] = cased(LoadChunk(word + 8 * i)) & member.Masks[i];
    differ[i] = chunks[i] ^ member.Prev[i];
    differing |= static_cast<unsigned>(differ[i] != 0) << i;
  }
  if (differing == 0) {  // the word equals the one before
    ++state.Repeated;
    return false;
  }
  const auto first = static_cast<size_t>(std::countr_zero(differing));
  shared = 8 * first + static_cast<size_t>(std::countr_zero(differ[first]) >> 3);
  std::memcpy(member.Prev, chunks, sizeof chunks);
  for (size_t i = 0; i < WordChunks; ++i) StoreChunk(record + 1 + 8 * i, cased(LoadChunk(word + shared + 8 * i)));
#endif
  record[0] = shared == 0 ? WholeWordMarker : SuffixMarker;
  state.Gathered += 1 + member.Output.Length - shared;
  ++state.Kept;
  return state.Gathered >= member.Block;
}

// Codes a word of any kind into the member of its size; true when that member's records have
// filled a block.
LEXPAK_NEVER_INLINE bool CodeWord(SetPacker& packer, std::string_view word) {
  MemberCoder* const member = MemberFor(packer, word.size());
  if (member == nullptr) return false;
  PackOutput& output = member->Output;
  const size_t length = output.Length;
  if (length <= ChunkedWords) {
    char bytes[2 * ChunkedWords] = {};
    UpperIntlInto(word.data(), length, bytes);
    return CodeChunked<false>(*member, bytes);
  }
  LineState& state = output.State;
  UpperIntlInto(word.data(), length, state.Token);
  const size_t record = EncodeWordInto(state.Token, state.Prev, length, output.Records.data() + state.Gathered);
  if (record == 0) {
    ++state.Repeated;
    return false;
  }
  state.Gathered += record;
  std::swap(state.Token, state.Prev);
  ++state.Kept;
  return state.Gathered >= member->Block;
}

// Codes a line's word known to hold no rule byte, the size bytes at word (readable bytes may be
// read from there); true when its member's records have filled a block.
LEXPAK_ALWAYS_INLINE bool CodePlainWord(SetPacker& packer, const char* word, size_t size, size_t readable) {
  MemberCoder* const member = MemberFor(packer, size);
  if (member == nullptr) return false;
  if (member->Output.Length > ChunkedWords || readable < size + ChunkedWords) {
    return CodeWord(packer, std::string_view(word, size));
  }
  return CodeChunked<true>(*member, word);
}

// Records which member filled a block, so that the caller writes it before the next line.
LEXPAK_ALWAYS_INLINE bool Filled(SetPacker& packer, bool filled, size_t size) {
  if (filled) packer.Full = packer.MemberOf[size];
  return filled;
}

// A span is cut by its masks where a chunked word that ends in it can be read as CodeChunked
// reads it.
constexpr size_t SetMaskReach = MaskSpan + ChunkedWords;

// Packs the usual lines that end in the 64 bytes at line (CutUsualLines); stops after the line
// whose record fills a block.
LEXPAK_ALWAYS_INLINE size_t PackMaskedSetLines(SetPacker& packer, const char* line, int64_t& lines) {
  return CutUsualLines(line, lines, [&](size_t start, size_t size) {
    return Filled(packer, CodePlainWord(packer, line + start, size, SetMaskReach - start), size);
  });
}

// Packs the plain lines that lie whole in bytes from taken on, until they run out or a
// member's records fill a block: lines known to hold no rule byte, whose word is their first
// run of bytes above 32 as it stands. Moves taken past them and returns how many there were.
int64_t PackPlainSetLines(SetPacker& packer, std::string_view bytes, size_t& taken) {
  int64_t lines = 0;
  LineCut cut;
  // Spans of the usual lines are cut by their masks; the lines of any other span, and those
  // too near the end for a whole span, one at a time.
  size_t oneByOne = taken;
  while (packer.Full < 0) {
    if (taken >= oneByOne && bytes.size() - taken >= SetMaskReach) {
      const size_t used = PackMaskedSetLines(packer, bytes.data() + taken, lines);
      taken += used;
      if (used != 0) continue;
      oneByOne = taken + MaskSpan;
    }
    const std::string_view rest(bytes.data() + taken, bytes.size() - taken);
    const char* word = nullptr;
    size_t size = 0;
    if (CutWordLine(rest, LineBufferSize, cut)) {
      word = cut.Line.data();
      size = cut.Line.size();
    } else if (CutWholeLine(rest, LineBufferSize, cut)) {
      const auto* line = reinterpret_cast<const unsigned char*>(cut.Line.data());
      size_t start = 0;
      while (start < cut.Line.size() && line[start] <= 32) ++start;
      word = cut.Line.data() + start;
      size = static_cast<size_t>(FindByteBelow(word, cut.Line.data() + cut.Line.size(), 33) - word);
      if (size == 0) ++packer.Rules.Counts.NoWord;
    } else {
      break;
    }
    Filled(packer, CodePlainWord(packer, word, size, bytes.size() - static_cast<size_t>(word - bytes.data())), size);
    taken += cut.Length;
    ++lines;
  }
  return lines;
}

}  // namespace

SetPacker StartSetPacker(const HostOptions& options, const std::vector<PackedOutput>& outputs, bool blankPrev,
                         size_t block) {
  SetPacker packer;
  packer.Rules = RulesFor(options);
  // A line's letters (--letters) may be twice its bytes: a code page 437 byte gives up to two.
  packer.MemberOf.assign(options.Letters ? 2 * LineBufferSize : LineBufferSize, -1);
  packer.Members.resize(outputs.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    const size_t length = outputs[i].Length;
    // No line holds a longer word: such a member only ever gets its end byte.
    if (length < packer.MemberOf.size()) packer.MemberOf[length] = static_cast<int8_t>(i);
    MemberCoder& member = packer.Members[i];
    PackOutput& output = member.Output;
    output.Length = length;
    // A record's data is moved in chunks: room past a block for one more record and a chunk.
    member.Block = block;
    output.Records.resize(block + 1 + (length > ChunkedWords ? length : ChunkedWords) + ChunkSlack);
    const char fill = blankPrev ? ' ' : '\0';
    if (length <= ChunkedWords) {
      char bytes[ChunkedWords] = {};
      std::memset(bytes, -1, length);
      std::memcpy(member.Masks, bytes, sizeof bytes);
      std::memset(bytes, fill, length);
      std::memcpy(member.Prev, bytes, sizeof bytes);
    } else {
      const size_t room = length + ChunkSlack;
      output.Words.assign(2 * room, '\0');
      output.State.Token = output.Words.data();
      output.State.Prev = output.State.Token + room;
      std::memset(output.State.Prev, fill, length);
    }
  }
  return packer;
}

void RestartSetPacker(SetPacker& packer) {
  for (MemberCoder& member : packer.Members) {
    PackOutput& output = member.Output;
    if (output.Length <= ChunkedWords) {
      std::memset(member.Prev, 0, sizeof member.Prev);
    } else {
      std::memset(output.State.Prev, 0, output.Length);
    }
    StartCounting(output.State);
  }
  packer.Rules.Counts = LineCounts{};
  packer.Ahead = RuleBytesAhead{};
  packer.Full = -1;
  packer.LinesBefore = 0;
  packer.NotUtf8 = NotUtf8Lines{};
}

void CopyLastWord(const MemberCoder& member, char* word) {
  const size_t length = member.Output.Length;
  if (length > ChunkedWords) {
    std::memcpy(word, member.Output.State.Prev, length);
    return;
  }
#if LEXPAK_HAVE_SSE2
  std::memcpy(word, member.Prev, length);
#else
  char bytes[ChunkedWords];
  for (size_t i = 0; i < WordChunks; ++i) StoreChunk(bytes + 8 * i, member.Prev[i]);
  std::memcpy(word, bytes, length);
#endif
}

void SetLastWord(MemberCoder& member, const char* word) {
  const size_t length = member.Output.Length;
  if (length > ChunkedWords) {
    std::memcpy(member.Output.State.Prev, word, length);
    return;
  }
  // The bytes past the word stay 0, as the masked words it is compared with have them.
  char bytes[ChunkedWords] = {};
  std::memcpy(bytes, word, length);
#if LEXPAK_HAVE_SSE2
  std::memcpy(member.Prev, bytes, sizeof bytes);
#else
  for (size_t i = 0; i < WordChunks; ++i) member.Prev[i] = LoadChunk(bytes + 8 * i);
#endif
}

// The first line of the file may begin with a byte-order mark, which only the rules know;
// stretches of plain lines go through PackPlainSetLines, and each line around a rule byte is
// tested.
int64_t PackSetWholeLines(SetPacker& packer, std::string_view bytes, size_t& taken) {
  int64_t lines = 0;
  LineCut cut;
  while (packer.Full < 0) {
    if (!packer.Rules.FirstLine) {
      const size_t plainEnd = PlainLinesEnd(packer.Rules, packer.Ahead, bytes, taken);
      if (plainEnd > taken) {
        lines += PackPlainSetLines(packer, bytes.substr(0, plainEnd), taken);
        if (packer.Full >= 0) break;
      }
    }
    // The line where the plain ones stopped, tested.
    if (!CutWholeLine(bytes.substr(taken), LineBufferSize, cut)) break;
    NoteLine(packer.NotUtf8, cut.Line, packer.LinesBefore + lines + 1);
    PackSetReadLine(packer, cut.Line);
    taken += cut.Length;
    ++lines;
  }
  return lines;
}

void PackSetReadLine(SetPacker& packer, std::string_view line) {
  // The word a line gives to the one-file run of its length, the same for every run.
  const std::string_view word = AnyLengthWord(packer.Rules, line);
  if (CodeWord(packer, word)) packer.Full = packer.MemberOf[word.size()];
}
