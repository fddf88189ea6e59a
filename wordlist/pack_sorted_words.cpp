#include "wordlist/pack_sorted_words.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/held_words.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/pack_lines.h"
#include "wordlist/packed_outputs.h"

namespace {

// DOS's own code for a request that finds too little memory free.
constexpr size_t InsufficientMemory = 8;

struct SortedOutput {
  PackedOutput Target;
  std::string PrevWord;  // the previous word it starts from
  HeldWords Words;
};

struct SortedPacker {
  Conversion* Run = nullptr;
  std::vector<SortedOutput> Outputs;
  std::vector<int16_t> OutputOf;  // by word length: the output's index, or -1
  std::string Token;              // the word upper-cased, with room for the longest
  WordRules Rules;
};

void Fail(Conversion& conversion, const SortedOutput& output, int16_t number) {
  conversion.CurrentFileName = *output.Target.Name;
  FailPass(conversion, number);
}

void FailForMemory(Conversion& conversion, const SortedOutput& output) {
  conversion.FailureCause = HostCause::OutOfMemory;  // the number alone says no more than "failed"
  Fail(conversion, output, static_cast<int16_t>(FailureCodeTable[InsufficientMemory]));
}

// Holds a line's word for the output of its length. False when memory ran out.
bool HoldLine(SortedPacker& packer, std::string_view line) {
  const std::string_view word = AnyLengthWord(packer.Rules, line);
  if (word.empty() || word.size() >= packer.OutputOf.size()) return true;
  const int16_t index = packer.OutputOf[word.size()];
  if (index < 0) return true;
  SortedOutput& output = packer.Outputs[static_cast<size_t>(index)];
  UpperIntlInto(word.data(), word.size(), packer.Token.data());
  try {
    HoldWord(output.Words, packer.Token.data());
    // Counted as kept once it is written; every other word held is one written already.
    ++output.Target.Counted->Repeated;
  } catch (const std::bad_alloc&) {
    FailForMemory(*packer.Run, output);
    return false;
  }
  return true;
}

bool WriteRecords(Conversion& conversion, SortedOutput& output, const std::string& records, size_t& gathered) {
  DosWrite(*conversion.Dos, *output.Target.Handle, std::string_view(records.data(), gathered));
  output.Target.Counted->Bytes += static_cast<int64_t>(gathered);
  gathered = 0;
  if (!DosFailed(*conversion.Dos)) return true;
  Fail(conversion, output, DosErrorNumber(*conversion.Dos));
  return false;
}

// Writes an output's words, sorted, front-coded in blocks as the pass without --sort writes
// them, and its end byte. False when it failed.
bool WriteSorted(Conversion& conversion, SortedOutput& output, std::string& records) {
  try {
    SortHeldWords(output.Words);
  } catch (const std::bad_alloc&) {
    FailForMemory(conversion, output);
    return false;
  }
  const size_t length = output.Target.Length;
  // Words move in chunks of eight: room past each word.
  std::string token(length + ChunkSlack, '\0');
  std::string prev(length + ChunkSlack, '\0');
  output.PrevWord.copy(prev.data(), length);
  size_t gathered = 0;
  for (size_t i = 0; i < output.Words.Count; ++i) {
    std::memcpy(token.data(), HeldWord(output.Words, i), length);
    const size_t record = EncodeWordInto(token.data(), prev.data(), length, records.data() + gathered);
    if (record == 0) continue;
    gathered += record;
    std::swap(token, prev);
    *output.Target.Wrote = true;
    ++output.Target.Counted->Kept;
    --output.Target.Counted->Repeated;
    if (gathered >= OutputBlock && !WriteRecords(conversion, output, records, gathered)) return false;
  }
  ReleaseHeldWords(output.Words);
  // The last word written, as the pass without --sort leaves it.
  if (*output.Target.Wrote) conversion.PrevWord.assign(prev.data(), length);
  records[gathered++] = EndByte;
  return WriteRecords(conversion, output, records, gathered);
}

// --sort's sink: each line's word held for the output of its length, the outputs written
// sorted once the list has been read; on the pass's own thread, as its memory bound asks.
struct HeldSink {
  Conversion& Pass;
  SortedPacker& Packer;

  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    int64_t lines = 0;
    LineCut cut;
    while (CutWholeLine(ahead.substr(taken), LineBufferSize, cut)) {
      NoteNotUtf8(Pass.NotUtf8, cut.Line, linesBefore + lines + 1);
      if (!HoldLine(Packer, cut.Line)) return -1;
      taken += cut.Length;
      ++lines;
    }
    return lines;
  }
  SpreadStep Spread(size_t /*linesBytes*/) { return SpreadStep::Stay; }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    NoteNotUtf8(Pass.NotUtf8, line, lineNumber);
    return HoldLine(Packer, line);
  }
  void FailRead() { FailReading(Pass, DosErrorNumber(*Pass.Dos)); }
  void End() {
    Pass.Dropped += Packer.Rules.Counts;
    size_t longest = 0;
    for (const SortedOutput& output : Packer.Outputs) longest = std::max(longest, output.Target.Length);
    std::string records(OutputBlock + longest + 1 + ChunkSlack, '\0');
    for (SortedOutput& output : Packer.Outputs) {
      if (!WriteSorted(Pass, output, records)) return;
    }
  }
};

}  // namespace

void PackSortedWords(Conversion& conversion) {
  SortedPacker packer;
  packer.Run = &conversion;
  packer.Rules = RulesFor(conversion.Options);
  size_t longest = 0;
  for (const PackedOutput& target : OutputsOf(conversion)) {
    SortedOutput& output = packer.Outputs.emplace_back();
    output.Target = target;
    output.PrevWord.assign(target.Length, ' ');
    StartHeldWords(output.Words, target.Length);
    longest = std::max(longest, target.Length);
  }
  packer.OutputOf.assign(longest + 1, -1);
  for (size_t i = 0; i < packer.Outputs.size(); ++i)
    packer.OutputOf[packer.Outputs[i].Target.Length] = static_cast<int16_t>(i);
  packer.Token.assign(longest + ChunkSlack, '\0');

  HeldSink sink{conversion, packer};
  PackLines(conversion, sink);
}
