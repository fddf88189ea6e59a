#include "wordlist/record_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/cp437.h"
#include "textutil/mask_span.h"
#include "textutil/upper_intl_map.h"
#include "textutil/utf8.h"
#include "wordlist/gathered_output.h"

RecordDecoder StartRecordDecoder(const ConversionRequest& request) {
  RecordDecoder decoder;
  decoder.WordLength = request.WordLength;
  const auto length = static_cast<size_t>(request.WordLength);
  StartRecord(decoder.Cutter, decoder.WordLength);
  decoder.Decoded.resize(length + ChunkSlack);
  const std::string& filter = request.LetterFilter;
  if (!filter.empty()) decoder.Filter = filter.size() == 1 ? static_cast<unsigned char>(filter[0]) : -2;
  // A character of code page 437 takes at most three bytes in UTF-8.
  decoder.Utf8 = request.Options.Utf8;
  decoder.Output.resize(OutputBlock + (decoder.Utf8 ? 3 : 1) * length + 2 + ChunkSlack);
  decoder.LineEnd = request.Options.Lf ? uint16_t{'\n'} : uint16_t{'\r' | ('\n' << 8)};
  decoder.LineEndSize = request.Options.Lf ? 1 : 2;
  decoder.Querying = ReadQuery(request.Options, decoder.Query);
  if (decoder.Querying) StartWords(decoder.Query, length);
  return decoder;
}

bool ReadQuery(const HostOptions& options, WordQuery& query) {
  // Read once already, when the options were: they are sound.
  if (options.Match) ReadMatchPattern(*options.Match, query);
  if (options.Anagram) ReadAnagramLetters(*options.Anagram, query);
  return options.Match || options.Anagram;
}

namespace {

// Ends a word of size bytes at line with the line end; both bytes are stored, and only
// LineEndSize of them are taken (the output has room past every line).
inline size_t EndLine(const RecordDecoder& decoder, char* line, size_t size) {
  std::memcpy(line + size, &decoder.LineEnd, sizeof decoder.LineEnd);
  return size + decoder.LineEndSize;
}

// A word of this host's text: each byte of 80h or more as the UTF-8 of its character.
LEXPAK_NEVER_INLINE size_t PutUtf8Line(RecordDecoder& decoder, char* line, const char* word, size_t size) {
  std::string& text = decoder.Utf8Word;
  text.clear();
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    AppendUtf8(text, byte < 0x80 ? char32_t{byte} : Cp437ToUnicode[byte]);
  }
  std::memcpy(line, text.data(), text.size());
  return EndLine(decoder, line, text.size());
}

// Whether a word rebuilt on the one before, of which it keeps shared bytes, fits the query;
// counted as filtered when it does not.
LEXPAK_NEVER_INLINE bool Fits(RecordDecoder& decoder, const char* word, size_t size, size_t shared) {
  if (!FailsByItsStart(decoder.Query, shared) && FitsWord(decoder.Query, word, size, shared)) return true;
  ++decoder.Filtered;
  return false;
}

inline bool Fits(RecordDecoder& decoder, uint64_t word, size_t size, size_t shared) {
  if (FailsByItsStart(decoder.Query, shared)) {
    ++decoder.Filtered;
    return false;
  }
  char bytes[sizeof word];
  std::memcpy(bytes, &word, sizeof word);
  return Fits(decoder, bytes, size, shared);
}

// A record is complete: one cycle, and the word it stands for when it has data. Only the
// bytes the data brings need casing: the rest was upper-cased with the word before.
LEXPAK_ALWAYS_INLINE void TakeRecord(RecordDecoder& decoder, RecordState& state, std::string_view data) {
  ++state.Cycles;
  if (data.empty()) {
    ++decoder.Empty;
    return;
  }
  const auto length = static_cast<size_t>(decoder.WordLength);
  if (decoder.SkipFailing) {
    const size_t kept = std::min(length - data.size(), state.DecodedSize);
    if (FailsByItsStart(decoder.Query, kept)) {
      state.DecodedSize = kept + data.size();
      ++decoder.Filtered;
      return;
    }
  }
  if (IsShortWord(length)) {
    uint64_t bytes;
    std::memcpy(&bytes, data.data(), sizeof bytes);
    bytes = UpperIntlChunk(bytes & LowBytes(data.size()));
    size_t size = 0;
    const uint64_t word = RebuildShortWord(bytes, data.size(), state.ShortDecoded, state.DecodedSize, length, size);
    state.ShortDecoded = word;
    state.DecodedSize = size;
    if (decoder.Querying && !Fits(decoder, word, size, size - data.size())) return;
    if (decoder.Filter != -1 && static_cast<int>(word & 0xFF) != decoder.Filter) {
      ++decoder.Filtered;
      return;
    }
    char* const line = decoder.Output.data() + state.Gathered;
    if (decoder.Utf8) {
      char bytes[sizeof word];
      std::memcpy(bytes, &word, sizeof word);
      state.Gathered += PutUtf8Line(decoder, line, bytes, size);
      return;
    }
    std::memcpy(line, &word, sizeof word);
    state.Gathered += EndLine(decoder, line, size);
    return;
  }
  char* const word = decoder.Decoded.data();
  const size_t size = RebuildWordInPlace(data, word, state.DecodedSize, length);
  // Casing whole chunks of eight also cases bytes past the word, which nothing reads.
  char* const brought = word + size - data.size();
  UpperIntlInto(brought, (data.size() + 7) & ~size_t{7}, brought);
  state.DecodedSize = size;
  if (decoder.Querying && !Fits(decoder, word, size, size - data.size())) return;
  if (decoder.Filter != -1 && static_cast<unsigned char>(word[0]) != decoder.Filter) {
    ++decoder.Filtered;
    return;
  }
  char* const line = decoder.Output.data() + state.Gathered;
  if (decoder.Utf8) {
    state.Gathered += PutUtf8Line(decoder, line, word, size);
    return;
  }
  CopyInChunks(line, word, size);
  state.Gathered += EndLine(decoder, line, size);
}

// Cuts the records that end in the 64 bytes at record, where the cutter holds nothing, for
// words of at most eight bytes: each record is the data before a separator, found in the
// separator mask with no scan that waits for the record before. A run of exactly WordLength
// data bytes is complete by its length, and the separator after it is then a record of its
// own. Stops at a longer run (left to the byte rules) and after the record that fills the
// block; returns the bytes taken.
LEXPAK_ALWAYS_INLINE size_t CutMaskedRecords(RecordDecoder& decoder, RecordState& state, const char* record) {
  const auto length = static_cast<size_t>(decoder.WordLength);
  uint64_t separators = LineMasksOf(record).Separators;
  size_t start = 0;
  while (separators != 0) {
    const auto end = static_cast<size_t>(std::countr_zero(separators));
    const size_t size = end - start;
    if (size > length) break;
    TakeRecord(decoder, state, std::string_view(record + start, size));
    if (size == length) {
      if (state.Gathered >= OutputBlock) return end;
      ++state.Cycles;
      ++decoder.Empty;
    }
    start = end + 1;
    separators &= separators - 1;
    if (state.Gathered >= OutputBlock) break;
  }
  return start;
}

// The word rebuilt last, in and out of the decoder's two forms of it.
void SetDecoded(RecordDecoder& decoder, std::string_view word) {
  if (IsShortWord(static_cast<size_t>(decoder.WordLength))) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, word.data(), word.size());
    decoder.State.ShortDecoded = bytes;
  } else {
    std::memcpy(decoder.Decoded.data(), word.data(), word.size());
  }
  decoder.State.DecodedSize = word.size();
}

}  // namespace

size_t DecodeRecords(RecordDecoder& decoder, std::string_view bytes) {
  RecordState state = decoder.State;
  std::string_view rest = bytes;
  std::string_view data;
  size_t used = 0;
  // Spans of short records are cut by their masks; any other record, and those too near the
  // end for a whole span, by the byte rules.
  const bool masks = IsShortWord(static_cast<size_t>(decoder.WordLength));
  size_t byRules = 0;
  while (!rest.empty() && state.Gathered < OutputBlock) {
    const size_t at = bytes.size() - rest.size();
    if (masks && at >= byRules && decoder.Cutter.DataCount == 0 && rest.size() >= MaskReach) {
      const size_t taken = CutMaskedRecords(decoder, state, rest.data());
      rest.remove_prefix(taken);
      if (taken != 0) continue;
      byRules = at + MaskSpan;
    }
    const bool complete = CutRecord(decoder.Cutter, rest, decoder.WordLength, data, used);
    rest.remove_prefix(used);
    if (!complete) break;
    TakeRecord(decoder, state, data);
  }
  decoder.State = state;
  return bytes.size() - rest.size();
}

void RestartDecoder(RecordDecoder& decoder, std::string_view word) {
  decoder.State = RecordState{};
  decoder.Empty = 0;
  decoder.Filtered = 0;
  StartRecord(decoder.Cutter, decoder.WordLength);
  SetDecoded(decoder, word);
  if (decoder.Querying) StartWords(decoder.Query, static_cast<size_t>(decoder.WordLength));
}

std::string DecodedWord(const RecordDecoder& decoder) {
  const size_t size = decoder.State.DecodedSize;
  if (!IsShortWord(static_cast<size_t>(decoder.WordLength))) return std::string(decoder.Decoded.data(), size);
  char bytes[sizeof decoder.State.ShortDecoded];
  std::memcpy(bytes, &decoder.State.ShortDecoded, sizeof bytes);
  return std::string(bytes, size);
}
