#include "wordlist/pack_rule_words.h"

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
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/held_words.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/next_line.h"
#include "wordlist/pack_lines.h"
#include "wordlist/packed_outputs.h"
#include "wordlist/word_decisions.h"

bool TakesWordsByRules(const HostOptions& options) {
  return options.Sort || !options.Added.empty() || !options.Excluded.empty() || options.Phrases ||
         !options.LettersLanguage.empty();
}

namespace {

// DOS's own code for a request that finds too little memory free.
constexpr size_t InsufficientMemory = 8;

// How the outputs take their words.
enum class Taking : uint8_t {
  InOrder,  // front-coded as the list gives them
  Sorted,   // held, then written in ascending order (--sort)
  Layered,  // decided by the first list that gives them, then sorted (--add)
};

struct RuleOutput {
  PackedOutput Target;
  HeldWords Words;          // sorted: the words held
  WordDecisions Decisions;  // layered: every word met; else the excluded words
  // In order: the last word written (blanks before the first) and the records gathered.
  std::string Prev;
  std::string Records;
  size_t Gathered = 0;
};

struct RulePacker {
  Conversion* Run = nullptr;
  Taking Takes = Taking::InOrder;
  bool Excluding = false;  // an exclusion list gave a word of an output's length
  std::vector<RuleOutput> Outputs;
  std::vector<int16_t> OutputOf;  // by word length: the output's index, or -1
  std::string Token;              // the word upper-cased, with room for the longest
  WordRules Rules;
  uint8_t List = 0;              // the counted list being read: 0 the first, k the k-th added
  int64_t* ListWords = nullptr;  // its lines that gave a word, when it is an added list
};

void Fail(Conversion& conversion, const RuleOutput& output, int16_t number) {
  conversion.CurrentFileName = *output.Target.Name;
  FailPass(conversion, number);
}

void FailForMemory(Conversion& conversion, const RuleOutput& output) {
  conversion.FailureCause = HostCause::OutOfMemory;  // the number alone says no more than "failed"
  Fail(conversion, output, static_cast<int16_t>(FailureCodeTable[InsufficientMemory]));
}

bool WriteRecords(Conversion& conversion, RuleOutput& output, const std::string& records, size_t& gathered) {
  DosWrite(*conversion.Dos, *output.Target.Handle, std::string_view(records.data(), gathered));
  output.Target.Counted->Bytes += static_cast<int64_t>(gathered);
  gathered = 0;
  if (!DosFailed(*conversion.Dos)) return true;
  Fail(conversion, output, DosErrorNumber(*conversion.Dos));
  return false;
}

// The output a word of size bytes goes to, or nullptr.
RuleOutput* OutputFor(RulePacker& packer, size_t size) {
  if (size >= packer.OutputOf.size() || packer.OutputOf[size] < 0) return nullptr;
  return &packer.Outputs[static_cast<size_t>(packer.OutputOf[size])];
}

// Codes the word in Token into the output at once, in the order of the list. False when a
// write failed.
bool CodeInOrder(Conversion& conversion, RuleOutput& output, const char* token) {
  const size_t length = output.Target.Length;
  const size_t record = EncodeWordInto(token, output.Prev.data(), length, output.Records.data() + output.Gathered);
  if (record == 0) {
    ++output.Target.Counted->Repeated;
    return true;
  }
  output.Gathered += record;
  std::memcpy(output.Prev.data(), token, length);
  *output.Target.Wrote = true;
  ++output.Target.Counted->Kept;
  return output.Gathered < OutputBlock || WriteRecords(conversion, output, output.Records, output.Gathered);
}

// Takes a counted line's word, which passed the score test or not. False when the pass failed.
bool TakeWord(RulePacker& packer, std::string_view word, bool passed) {
  if (word.empty()) return true;
  if (packer.ListWords != nullptr) ++*packer.ListWords;
  RuleOutput* const output = OutputFor(packer, word.size());
  if (output == nullptr) return true;
  UpperIntlInto(word.data(), word.size(), packer.Token.data());
  const char* const token = packer.Token.data();
  LineCounts& counts = packer.Rules.Counts;
  try {
    if (packer.Takes == Taking::Layered) {
      bool added = false;
      uint8_t& tag =
          DecideWord(output->Decisions, token, static_cast<uint8_t>(packer.List | (passed ? KeptTag : 0)), added);
      if (added || !passed) return true;
      if ((tag & ListOfTag) == ExcludedTag) {
        ++counts.Excluded;
      } else if ((tag & ListOfTag) < packer.List) {
        ++counts.EarlierList;
      } else if ((tag & KeptTag) != 0) {
        ++output->Target.Counted->Repeated;
      } else {
        tag |= KeptTag;  // an earlier line of this list gave it and failed its score
      }
      return true;
    }
    if (packer.Excluding && FindDecision(output->Decisions, token) != nullptr) {
      ++counts.Excluded;
      return true;
    }
    if (packer.Takes == Taking::InOrder) return CodeInOrder(*packer.Run, *output, token);
    HoldWord(output->Words, token);
    // Counted as kept once it is written; every other word held is one written already.
    ++output->Target.Counted->Repeated;
  } catch (const std::bad_alloc&) {
    FailForMemory(*packer.Run, *output);
    return false;
  }
  return true;
}

bool TakeLine(RulePacker& packer, std::string_view line) {
  bool passed = true;
  const std::string_view word = AnyLengthWord(packer.Rules, line, packer.Takes == Taking::Layered ? &passed : nullptr);
  return TakeWord(packer, word, passed);
}

// Writes an output's words, sorted, front-coded in blocks as the front-coded pass writes them,
// and its end byte. False when it failed.
bool WriteSorted(Conversion& conversion, RuleOutput& output, std::string& records) {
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
  std::memset(prev.data(), ' ', length);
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
  // The last word written, as the front-coded pass leaves it.
  if (*output.Target.Wrote) conversion.PrevWord.assign(prev.data(), length);
  records[gathered++] = EndByte;
  return WriteRecords(conversion, output, records, gathered);
}

// Ends every output once the lists have been read.
void EndOutputs(RulePacker& packer) {
  Conversion& conversion = *packer.Run;
  conversion.Dropped += packer.Rules.Counts;
  size_t longest = 0;
  for (const RuleOutput& output : packer.Outputs) longest = std::max(longest, output.Target.Length);
  std::string records(OutputBlock + longest + 1 + ChunkSlack, '\0');
  for (RuleOutput& output : packer.Outputs) {
    if (packer.Takes == Taking::InOrder) {
      output.Records[output.Gathered++] = EndByte;
      if (*output.Target.Wrote) conversion.PrevWord.assign(output.Prev.data(), output.Target.Length);
      if (!WriteRecords(conversion, output, output.Records, output.Gathered)) return;
      continue;
    }
    if (packer.Takes == Taking::Layered) {
      try {
        TakeKeptWords(output.Decisions, output.Words);
      } catch (const std::bad_alloc&) {
        return FailForMemory(conversion, output);
      }
      // Each kept word is counted as kept once it is written, as a held word is.
      output.Target.Counted->Repeated += static_cast<int64_t>(output.Words.Count);
    }
    if (!WriteSorted(conversion, output, records)) return;
  }
}

// The sink of PackLines for a counted list: each line's word taken as it is read, on the pass's
// own thread (the words held must be compared with every other).
struct RuleSink {
  Conversion& Pass;
  RulePacker& Packer;

  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    int64_t lines = 0;
    LineCut cut;
    while (CutWholeLine(ahead.substr(taken), LineBufferSize, cut)) {
      NoteLine(Pass.NotUtf8, cut.Line, linesBefore + lines + 1);
      if (!TakeLine(Packer, cut.Line)) return -1;
      taken += cut.Length;
      ++lines;
    }
    return lines;
  }
  SpreadStep Spread(size_t /*linesBytes*/) { return SpreadStep::Stay; }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    NoteLine(Pass.NotUtf8, line, lineNumber);
    return TakeLine(Packer, line);
  }
  void FailRead() {
    const int16_t number = DosErrorNumber(*Pass.Dos);
    if (Pass.ReadingList < 0) return FailReading(Pass, number);
    Pass.CurrentFileName = Pass.Lists[static_cast<size_t>(Pass.ReadingList)].Name;
    FailPass(Pass, number);
  }
  void End() {}  // the outputs end after the last list
};

// Reads the exclusion lists: their words, of the outputs' lengths, are never kept. Their lines
// are not counted. False when a read failed or memory ran out.
bool ReadExclusions(RulePacker& packer) {
  Conversion& conversion = *packer.Run;
  DosLibrary& dos = *conversion.Dos;
  // The same rules, the scores aside.
  WordRules rules = RulesFor(conversion.Options);
  rules.MinScore = nullptr;
  std::string buffer(LineBufferSize, ' ');
  std::string line;
  for (size_t index = 0; index < conversion.Lists.size(); ++index) {
    ListFile& list = conversion.Lists[index];
    if (!list.Exclusion) continue;
    conversion.ReadingList = static_cast<int>(index);
    rules.FirstLine = true;
    while (ReadNextLine(dos, list.Handle, buffer, line, nullptr)) {
      ++list.Lines;
      const std::string_view word = AnyLengthWord(rules, line);
      if (word.empty()) continue;
      ++list.Words;
      RuleOutput* const output = OutputFor(packer, word.size());
      if (output == nullptr) continue;
      UpperIntlInto(word.data(), word.size(), packer.Token.data());
      try {
        bool added = false;
        DecideWord(output->Decisions, packer.Token.data(), ExcludedTag, added);
      } catch (const std::bad_alloc&) {
        FailForMemory(conversion, *output);
        return false;
      }
      packer.Excluding = true;
    }
    if (DosFailed(dos)) {
      conversion.CurrentFileName = list.Name;
      FailPass(conversion, DosErrorNumber(dos));
      return false;
    }
  }
  conversion.ReadingList = -1;
  return true;
}

}  // namespace

void PackRuleWords(Conversion& conversion) {
  RulePacker packer;
  packer.Run = &conversion;
  packer.Rules = RulesFor(conversion.Options);
  packer.Takes = !conversion.Options.Added.empty() ? Taking::Layered
                 : conversion.Options.Sort         ? Taking::Sorted
                                                   : Taking::InOrder;
  size_t longest = 0;
  for (const PackedOutput& target : OutputsOf(conversion)) {
    RuleOutput& output = packer.Outputs.emplace_back();
    output.Target = target;
    StartHeldWords(output.Words, target.Length);
    StartWordDecisions(output.Decisions, target.Length);
    if (packer.Takes == Taking::InOrder) {
      output.Prev.assign(target.Length + ChunkSlack, '\0');
      std::memset(output.Prev.data(), ' ', target.Length);
      output.Records.assign(OutputBlock + target.Length + 1 + ChunkSlack, '\0');
    }
    longest = std::max(longest, target.Length);
  }
  packer.OutputOf.assign(longest + 1, -1);
  for (size_t i = 0; i < packer.Outputs.size(); ++i)
    packer.OutputOf[packer.Outputs[i].Target.Length] = static_cast<int16_t>(i);
  packer.Token.assign(longest + ChunkSlack, '\0');
  if (!ReadExclusions(packer)) return;

  // The first list, then each added one, the counter going on from one to the next.
  const int16_t first = conversion.InputHandle;
  RuleSink sink{conversion, packer};
  PackLines(conversion, sink);
  for (size_t index = 0; index < conversion.Lists.size() && conversion.ErrorNumber == 0; ++index) {
    ListFile& list = conversion.Lists[index];
    if (list.Exclusion) continue;
    conversion.ReadingList = static_cast<int>(index);
    conversion.InputHandle = list.Handle;
    list.LinesBefore = conversion.ProgressCount;
    packer.Rules.FirstLine = true;
    ++packer.List;
    packer.ListWords = &list.Words;
    PackLines(conversion, sink);
    list.Lines = conversion.ProgressCount - list.LinesBefore;
  }
  conversion.InputHandle = first;
  if (conversion.ErrorNumber != 0) return;
  conversion.ReadingList = -1;
  EndOutputs(packer);
}
