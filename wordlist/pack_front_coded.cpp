#include "wordlist/pack_front_coded.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/pack_lines.h"
#include "wordlist/pack_pipeline.h"
#include "wordlist/packed_outputs.h"
#include "wordlist/set_coder.h"

// Two coders make the same records. The set coder codes each line's word into the output of
// its length with no branch on the word's bytes, and codes every chunk on the workers. The line
// coder takes one output's words faster on one thread: 28.7 ms against 35.0 ms for the 40 MB
// list of eight-letter words under taskset -c 0, where the workers run as fast with either
// (15.0 ms against 15.3 ms on 15 cores). So one output starts with the line coder, and goes on
// with the set coder once the workers take the rest of its list.

namespace {

// Writes what an output has gathered; false, the pass failed and the output named, when the
// write failed.
bool WriteGathered(Conversion& conversion, const PackedOutput& target, PackOutput& output) {
  if (output.State.Gathered == 0) return true;
  const std::string_view block(output.Records.data(), output.State.Gathered);
  output.State.Gathered = 0;
  if (WriteBlock(*conversion.Dos, *target.Handle, target.Counted->Bytes, block, true)) return true;
  conversion.CurrentFileName = *target.Name;
  FailPass(conversion, DosErrorNumber(*conversion.Dos));
  return false;
}

// Ends an output once the list has been read: its end byte after the last record, its counts,
// and what it gathered written. PrevWord keeps the last word written, lastWord. False when the
// write failed.
bool EndOutput(Conversion& conversion, const PackedOutput& target, PackOutput& output, const char* lastWord) {
  output.Records[output.State.Gathered++] = EndByte;
  *target.Wrote = output.State.Kept != 0;
  target.Counted->Kept = output.State.Kept;
  target.Counted->Repeated = output.State.Repeated;
  if (*target.Wrote) conversion.PrevWord.assign(lastWord, target.Length);
  return WriteGathered(conversion, target, output);
}

// Fails the pass after a read failed with number. What the outputs gathered came from the lines
// before it, so it is written first; if a write fails too, that failure is the pass's.
template <class EachOutput>
void FailAfterRead(Conversion& conversion, int16_t number, EachOutput&& eachOutput) {
  if (eachOutput(
          [&](const PackedOutput& target, PackOutput& output) { return WriteGathered(conversion, target, output); }))
    FailReading(conversion, number);
}

// The outputs' sink on the set coder, on one thread and then over the workers.
struct FrontCodedSet {
  Conversion& Pass;
  const std::vector<PackedOutput>& Outputs;
  SetPacker Packer;

  bool EachOutput(auto&& step) {
    for (size_t i = 0; i < Outputs.size(); ++i) {
      if (!step(Outputs[i], Packer.Members[i].Output)) return false;
    }
    return true;
  }
  // Writes the output whose records filled a block, if one did. False when the write failed.
  bool WriteFull() {
    if (Packer.Full < 0) return true;
    const auto index = static_cast<size_t>(Packer.Full);
    Packer.Full = -1;
    return WriteGathered(Pass, Outputs[index], Packer.Members[index].Output);
  }
  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    Packer.Ahead = RuleBytesAhead{};  // the bytes are new
    int64_t lines = 0;
    for (;;) {
      Packer.LinesBefore = linesBefore + lines;
      lines += PackSetWholeLines(Packer, ahead, taken);
      if (Packer.Full < 0) return lines;
      if (!WriteFull()) return -1;
    }
  }
  // A list that has filled a chunk goes on over the workers, from the same point of its loop:
  // a short one never starts their threads. Sooner than the line coder's, whose lines mostly
  // give no word: every line of a set's list is coded.
  SpreadStep Spread(size_t linesBytes) {
    if (Pass.Workers <= 1 || linesBytes < Pass.ChunkBytes) return SpreadStep::Stay;
    return SpreadNow();
  }
  SpreadStep SpreadNow() {
    const FedLines fed = PackOnWorkers(Pass, Packer, Outputs);
    if (fed.WriteFailed) {
      FailPass(Pass, DosErrorNumber(*Pass.Dos));
      return SpreadStep::Over;
    }
    if (!fed.ReadFailed) return SpreadStep::ReadAll;
    FailAfterRead(Pass, fed.ReadFailure, [&](auto&& step) { return EachOutput(step); });
    return SpreadStep::Over;
  }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    NoteLine(Packer.NotUtf8, line, lineNumber);
    PackSetReadLine(Packer, line);
    return WriteFull();
  }
  void FailRead() {
    FailAfterRead(Pass, DosErrorNumber(*Pass.Dos), [&](auto&& step) { return EachOutput(step); });
  }
  void End() {
    Pass.Dropped += Packer.Rules.Counts;
    Pass.NotUtf8.Add(Packer.NotUtf8, 0);
    for (size_t i = 0; i < Outputs.size(); ++i) {
      std::string last(Outputs[i].Length, '\0');
      CopyLastWord(Packer.Members[i], last.data());
      if (!EndOutput(Pass, Outputs[i], Packer.Members[i].Output, last.data())) return;
    }
  }
};

// One output's sink on the line coder, each block written as it fills, until the workers take
// the rest of the list.
struct FrontCodedFile {
  Conversion& Pass;
  const std::vector<PackedOutput>& Outputs;  // the one
  LineCoder Coder;

  bool EachOutput(auto&& step) { return step(Outputs.front(), Coder.Output); }
  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    Coder.Ahead = RuleBytesAhead{};  // the bytes are new
    int64_t lines = 0;
    for (;;) {
      Coder.LinesBefore = linesBefore + lines;
      lines += PackWholeLines(Coder, ahead, taken);
      if (Coder.Output.State.Gathered < OutputBlock) return lines;
      if (!WriteGathered(Pass, Outputs.front(), Coder.Output)) return -1;
    }
  }
  // A list that has filled a few chunks goes on over the workers, from the same point of its
  // loop, on the set coder: a short one never starts their threads.
  SpreadStep Spread(size_t linesBytes) {
    if (Pass.Workers <= 1 || linesBytes < SpreadFromChunks * Pass.ChunkBytes) return SpreadStep::Stay;
    TakeLineCounts(Pass, Coder);
    FrontCodedSet rest{Pass, Outputs, StartSetPacker(Pass.Options, Outputs, true)};
    rest.Packer.Rules = Coder.Rules;
    MemberCoder& member = rest.Packer.Members.front();
    PackOutput& output = member.Output;
    const LineState& state = Coder.Output.State;
    Coder.Output.Records.copy(output.Records.data(), state.Gathered);
    output.State.Gathered = state.Gathered;
    output.State.Kept = state.Kept;
    output.State.Repeated = state.Repeated;
    SetLastWord(member, LastWord().data());
    const SpreadStep step = rest.SpreadNow();
    if (step == SpreadStep::ReadAll) rest.End();
    return SpreadStep::Over;
  }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    Coder.LinesBefore = lineNumber - 1;
    PackReadLine(Coder, line);
    return Coder.Output.State.Gathered < OutputBlock || WriteGathered(Pass, Outputs.front(), Coder.Output);
  }
  void FailRead() {
    FailAfterRead(Pass, DosErrorNumber(*Pass.Dos), [&](auto&& step) { return EachOutput(step); });
  }
  void End() {
    TakeLineCounts(Pass, Coder);
    EndOutput(Pass, Outputs.front(), Coder.Output, LastWord().data());
  }
  // The last word coded, or the previous word the coder started from.
  std::string LastWord() const {
    const PackOutput& output = Coder.Output;
    std::string word(output.State.Prev, output.Length);
    if (IsShortWord(output.Length)) word.assign(reinterpret_cast<const char*>(&output.State.ShortPrev), output.Length);
    return word;
  }
};

}  // namespace

void PackFrontCoded(Conversion& conversion) {
  const std::vector<PackedOutput> outputs = OutputsOf(conversion);
  if (outputs.size() == 1) {
    FrontCodedFile sink{conversion, outputs, StartLineCoder(conversion)};
    return PackLines(conversion, sink);
  }
  FrontCodedSet sink{conversion, outputs, StartSetPacker(conversion.Options, outputs, true)};
  PackLines(conversion, sink);
}
