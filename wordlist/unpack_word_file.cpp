#include "wordlist/unpack_word_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/cp437.h"
#include "host/utf8.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/progress_counter.h"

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

}  // namespace

void UnpackWordFile(Conversion& conversion) {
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
