#include "wordlist/pack_word_set.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_word.h"
#include "wordlist/progress_counter.h"

namespace {

// The line buffer of the one-file pass: the longest line read whole has one byte less.
constexpr size_t LineBufferSize = 2048;

struct SetPacker {
  Conversion* Run = nullptr;
  std::vector<int16_t> MemberOf;  // by word length: the member's index, or -1
  std::string Token;              // the word upper-cased, with room for the longest
  const int64_t* MinScore = nullptr;
  bool FirstLine = true;
  LineScratch Scratch;
};

std::string_view WordByRules(SetPacker& packer, std::string_view line) {
  const LineEntry entry = ReadLineEntry(packer.Scratch, line, packer.FirstLine);
  packer.FirstLine = false;
  return KeepsEntry(entry, packer.MinScore) ? entry.Word : std::string_view();
}

// The word a line gives to the one-file run of its length, or "". Such a run of length n takes
// the line's first run of bytes above 32 as it stands when none of its first n + 1 bytes is a
// rule byte (and scores do not count): the word then is that run, or there is none; otherwise
// it asks the rules, whose word has at least as many bytes before a rule byte as the run has.
// So a line's word fits one length alone, the same for every run.
std::string_view LineWord(SetPacker& packer, std::string_view line) {
  if (packer.FirstLine) return WordByRules(packer, line);
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  size_t start = 0;
  while (start < line.size() && bytes[start] <= 32) ++start;
  const char* const run = line.data() + start;
  const size_t size = static_cast<size_t>(FindByteBelow(run, line.data() + line.size(), 33) - run);
  const size_t readable = line.size() - start;
  if (packer.MinScore == nullptr && !HoldsRuleByte(run, size, readable)) return std::string_view(run, size);
  const std::string_view word = WordByRules(packer, line);
  const size_t length = word.size();
  // The run of that length would have found the run plain and too long, and looked no further.
  if (size < length || (size > length && !HoldsRuleByte(run, length + 1, readable))) return {};
  return word;
}

// Writes what a member has gathered; false (with the member named) when the write failed.
bool WriteMember(Conversion& conversion, SetMember& member) {
  if (member.Gathered == 0) return true;
  DosWrite(*conversion.Dos, member.Handle, std::string_view(member.Output.data(), member.Gathered));
  member.Gathered = 0;
  if (!DosFailed(*conversion.Dos)) return true;
  conversion.CurrentFileName = member.Name;
  FailPass(conversion, DosErrorNumber(*conversion.Dos));
  return false;
}

// Codes a line's word into the member of its length. False when a write failed.
bool PackSetLine(SetPacker& packer, std::string_view line) {
  const std::string_view word = LineWord(packer, line);
  if (word.empty() || word.size() >= packer.MemberOf.size()) return true;
  const int16_t index = packer.MemberOf[word.size()];
  if (index < 0) return true;
  SetMember& member = packer.Run->Members[static_cast<size_t>(index)];
  UpperIntlInto(word.data(), word.size(), packer.Token.data());
  const size_t record =
      EncodeWordInto(packer.Token.data(), member.PrevWord.data(), word.size(), member.Output.data() + member.Gathered);
  if (record == 0) return true;
  member.Gathered += record;
  std::memcpy(member.PrevWord.data(), packer.Token.data(), word.size());
  member.Wrote = true;
  return member.Gathered < OutputBlock || WriteMember(*packer.Run, member);
}

void FailReading(Conversion& conversion) {
  conversion.CurrentFileName = conversion.InputName;
  FailPass(conversion, DosErrorNumber(*conversion.Dos));
}

}  // namespace

void PackWordSet(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  SetPacker packer;
  packer.Run = &conversion;
  if (conversion.Options.MinScore) packer.MinScore = &*conversion.Options.MinScore;
  const auto longest = static_cast<size_t>(conversion.Members.back().WordLength);
  packer.MemberOf.assign(longest + 1, -1);
  packer.Token.assign(longest + ChunkSlack, '\0');
  for (size_t i = 0; i < conversion.Members.size(); ++i) {
    SetMember& member = conversion.Members[i];
    const auto length = static_cast<size_t>(member.WordLength);
    packer.MemberOf[length] = static_cast<int16_t>(i);
    // Words move in chunks of eight: room past the word and past a record after a block.
    member.PrevWord.assign(length + ChunkSlack, '\0');
    member.PrevWord.replace(0, length, length, ' ');
    member.Output.assign(OutputBlock + length + 1 + ChunkSlack, '\0');
    member.Gathered = 0;
  }

  std::string LineBuffer(LineBufferSize, ' ');
  for (;;) {
    // The lines that lie whole in the bytes already read, as the end test and the line reader
    // would give them.
    const std::string_view ahead = DosReadAhead(dos, handle);
    size_t taken = 0;
    int64_t lines = 0;
    LineCut cut;
    while (CutWholeLine(ahead.substr(taken), LineBufferSize, cut)) {
      if (!PackSetLine(packer, cut.Line)) return;
      taken += cut.Length;
      ++lines;
    }
    DosTakeAhead(dos, handle, taken);
    if (lines > 0) AdvanceProgress(conversion, lines);

    // The next line goes the long way: the end of the list, a line that runs past the bytes
    // read so far, or one too long for the buffer.
    if (DosAtEnd(dos, handle) == DosTrue) {
      // The end test also answers the end when its probe read failed.
      if (DosFailed(dos)) return FailReading(conversion);
      break;
    }
    const std::string line = DosReadLine(dos, handle, LineBuffer);
    if (DosFailed(dos)) return FailReading(conversion);
    AdvanceProgress(conversion);
    if (!PackSetLine(packer, line)) return;
  }
  for (SetMember& member : conversion.Members) {
    member.Output[member.Gathered++] = EndByte;
    if (!WriteMember(conversion, member)) return;
    member.PrevWord.resize(static_cast<size_t>(member.WordLength));
  }
}
