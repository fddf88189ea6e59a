#include "wordlist/pack_word_set.h"

#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/next_line.h"
#include "wordlist/progress_counter.h"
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

}  // namespace

void PackWordSet(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  SetPacker packer = StartSetPacker(conversion, true);
  std::string lineBuffer(LineBufferSize, ' ');
  std::string line;
  size_t linesBytes = 0;  // taken from the windows so far
  for (;;) {
    // The lines that lie whole in the bytes already read, as the end-of-file probe and the line reader
    // would give them.
    const std::string_view ahead = DosReadAhead(dos, handle);
    packer.Ahead = RuleBytesAhead{};  // the bytes are new
    size_t taken = 0;
    int64_t lines = 0;
    for (;;) {
      packer.LinesBefore = conversion.ProgressCount + lines;
      lines += PackSetWholeLines(packer, ahead, taken);
      if (packer.Full < 0) break;
      if (!WriteFull(conversion, packer)) return;
    }
    DosTakeAhead(dos, handle, taken);
    if (lines > 0) AdvanceProgress(conversion, lines);
    // A list that has filled a chunk goes on over the workers, from the same point of its loop:
    // a short one never starts their threads. Sooner than one file's pass, whose lines mostly
    // give no word: every line of a set's list is coded.
    linesBytes += taken;
    if (conversion.Workers > 1 && linesBytes >= conversion.ChunkBytes) {
      if (!PackSetOnWorkers(conversion, packer)) return;
      break;
    }

    // The next line comes through the line reader: the end of the list, a line that runs past the bytes
    // read so far, or one too long for the buffer.
    if (!ReadNextLine(dos, handle, lineBuffer, line, FirstByteOf(conversion))) {
      if (DosFailed(dos)) return FailReading(conversion);
      break;
    }
    AdvanceProgress(conversion);
    NoteNotUtf8(packer.NotUtf8, line, conversion.ProgressCount);
    PackSetReadLine(packer, line);
    if (!WriteFull(conversion, packer)) return;
  }
  conversion.Dropped += packer.Rules.Counts;
  conversion.NotUtf8.Add(packer.NotUtf8, 0);
  for (size_t i = 0; i < conversion.Members.size(); ++i) {
    PackOutput& output = packer.Members[i].Output;
    output.Records[output.State.Gathered++] = EndByte;
    conversion.Members[i].Wrote = output.State.Kept != 0;
    conversion.Members[i].Counted.Kept = output.State.Kept;
    conversion.Members[i].Counted.Repeated = output.State.Repeated;
    if (!WriteMember(conversion, conversion.Members[i], output)) return;
  }
}
