#include "wordlist/pack_word_set.h"

#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/pack_lines.h"
#include "wordlist/set_coder.h"
#include "wordlist/set_pipeline.h"

namespace {

// Writes what a member has gathered; false (with the member named) when the write failed.
bool WriteMember(Conversion& conversion, SetMember& member, PackOutput& output) {
  if (output.State.Gathered == 0) return true;
  const std::string_view block(output.Records.data(), output.State.Gathered);
  output.State.Gathered = 0;
  if (WriteBlock(*conversion.Dos, member.Handle, member.Counted.Bytes, block, true)) return true;
  conversion.CurrentFileName = member.Name;
  FailPass(conversion, DosErrorNumber(*conversion.Dos));
  return false;
}

// Writes the member whose records filled a block, if one did. False when the write failed.
bool WriteFull(Conversion& conversion, SetPacker& packer) {
  if (packer.Full < 0) return true;
  const auto index = static_cast<size_t>(packer.Full);
  packer.Full = -1;
  return WriteMember(conversion, conversion.Members[index], packer.Members[index].Output);
}

// The set's sink: each line's word front-coded into the member of its length.
struct FrontCodedSet {
  Conversion& Pass;
  SetPacker Packer;

  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    Packer.Ahead = RuleBytesAhead{};  // the bytes are new
    int64_t lines = 0;
    for (;;) {
      Packer.LinesBefore = linesBefore + lines;
      lines += PackSetWholeLines(Packer, ahead, taken);
      if (Packer.Full < 0) return lines;
      if (!WriteFull(Pass, Packer)) return -1;
    }
  }
  // A list that has filled a chunk goes on over the workers, from the same point of its loop:
  // a short one never starts their threads. Sooner than one file's pass, whose lines mostly
  // give no word: every line of a set's list is coded.
  SpreadStep Spread(size_t linesBytes) {
    if (Pass.Workers <= 1 || linesBytes < Pass.ChunkBytes) return SpreadStep::Stay;
    return PackSetOnWorkers(Pass, Packer) ? SpreadStep::ReadAll : SpreadStep::Over;
  }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    NoteNotUtf8(Packer.NotUtf8, line, lineNumber);
    PackSetReadLine(Packer, line);
    return WriteFull(Pass, Packer);
  }
  void FailRead() { FailReading(Pass); }
  void End() {
    Pass.Dropped += Packer.Rules.Counts;
    Pass.NotUtf8.Add(Packer.NotUtf8, 0);
    for (size_t i = 0; i < Pass.Members.size(); ++i) {
      PackOutput& output = Packer.Members[i].Output;
      output.Records[output.State.Gathered++] = EndByte;
      Pass.Members[i].Wrote = output.State.Kept != 0;
      Pass.Members[i].Counted.Kept = output.State.Kept;
      Pass.Members[i].Counted.Repeated = output.State.Repeated;
      if (!WriteMember(Pass, Pass.Members[i], output)) return;
    }
  }
};

}  // namespace

void PackWordSet(Conversion& conversion) {
  FrontCodedSet sink{conversion, StartSetPacker(conversion, true)};
  PackLines(conversion, sink);
}
