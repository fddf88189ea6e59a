#include "wordlist/set_pipeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_chunks.h"
#include "wordlist/line_word.h"

// A worker codes each chunk on its own, every member's first word against no word at all, so
// that each member's first record in the chunk is a whole word. The pass's thread then takes
// the chunks in file order and, for each member, codes that first word again against the last
// word the member kept before the chunk and gathers its records into the member's blocks.

namespace {

// A worker moves each member's records aside into the chunk's at this many bytes: the coder's
// buffers are made whole (every byte written), and twenty members' blocks of a write's size for
// every chunk in flight would cost megabytes.
constexpr size_t MovedBlock = 4096;

// A chunk of the set's lines: its coder and, by member, the records it coded.
struct SetChunk : LineChunk {
  SetPacker Packer;
  std::vector<std::string> Records;  // by member
  std::vector<size_t> RecordsEnds;   // by piece, then member: where the piece's records end
  std::vector<std::string> Last;     // by member: the last word it coded, when it coded one
};

// A worker's job.
void CodeSetChunk(SetChunk& chunk) {
  SetPacker& packer = chunk.Packer;
  RestartSetPacker(packer);
  packer.Rules.FirstLine = chunk.FirstLine;
  const size_t members = packer.Members.size();
  for (std::string& records : chunk.Records) records.clear();
  chunk.RecordsEnds.resize(chunk.Pieces.size() * members);
  struct Steps {
    SetChunk& Chunk;
    SetPacker& Packer;
    void KeepMember(size_t index) {
      LineState& state = Packer.Members[index].Output.State;
      Chunk.Records[index].append(Packer.Members[index].Output.Records.data(), state.Gathered);
      state.Gathered = 0;
    }
    int64_t WholeLines(std::string_view bytes, size_t& taken) { return PackSetWholeLines(Packer, bytes, taken); }
    bool Filled() const { return Packer.Full >= 0; }
    void Keep() {
      KeepMember(static_cast<size_t>(Packer.Full));
      Packer.Full = -1;
    }
    void ReadLine(std::string_view line) {
      NoteNotUtf8(Packer.NotUtf8, line, Packer.LinesBefore + 1);
      PackSetReadLine(Packer, line);
    }
    void EndPiece(size_t piece) {
      Packer.Full = -1;
      const size_t members = Packer.Members.size();
      for (size_t index = 0; index < members; ++index) {
        KeepMember(index);
        Chunk.RecordsEnds[piece * members + index] = Chunk.Records[index].size();
      }
    }
  };
  CodePieces(chunk, packer, Steps{chunk, packer});
  for (size_t index = 0; index < members; ++index) {
    if (packer.Members[index].Output.State.Kept != 0) CopyLastWord(packer.Members[index], chunk.Last[index].data());
  }
}

using SetPipeline = LinePipeline<SetChunk>;

// What the pass's thread keeps of each member between chunks, beside the records it gathers
// in the pass's own packer.
struct MemberGather {
  std::string Last;    // the last word kept, with room to code against
  std::string Token;   // a chunk's first word, with room to code from
  std::string First;   // its record, coded again
  bool Wrote = false;  // the chunk being gathered coded a word
  size_t From = 0;     // the chunk's records gathered so far
};

// Gathers a coded chunk into every member's blocks, each member's first word coded again
// against the last word it kept before the chunk, and counts the chunk's lines. False when a
// write failed, with the member named.
bool GatherSetChunk(Conversion& conversion, SetPacker& packer, std::vector<MemberGather>& gathers,
                    SetPipeline& pipeline, const SetChunk& chunk) {
  const SetPacker& coded = chunk.Packer;
  // Counted in the pass's own packer, as the one-thread pass counts them, to be taken when the
  // pass ends well. The lines of the chunks before it are counted, or wait for the end of
  // their window.
  packer.Rules.Counts += coded.Rules.Counts;
  packer.NotUtf8.Add(coded.NotUtf8, conversion.ProgressCount + pipeline.WindowLines);
  const size_t members = packer.Members.size();
  for (size_t index = 0; index < members; ++index) {
    const LineState& chunkState = coded.Members[index].Output.State;
    LineState& state = packer.Members[index].Output.State;
    MemberGather& gather = gathers[index];
    const size_t length = packer.Members[index].Output.Length;
    state.Kept += chunkState.Kept;
    state.Repeated += chunkState.Repeated;
    gather.From = 0;
    gather.Wrote = chunkState.Kept != 0;
    if (!gather.Wrote) continue;
    // The member's first record is a whole word: its marker and the word.
    chunk.Records[index].copy(gather.Token.data(), length, 1);
    gather.First.resize(1 + length + ChunkSlack);
    gather.First.resize(EncodeWordInto(gather.Token.data(), gather.Last.data(), length, gather.First.data()));
    // The chunk began with the word that the one before ended with.
    if (gather.First.empty()) {
      --state.Kept;
      ++state.Repeated;
    }
    chunk.Last[index].copy(gather.Last.data(), length);
  }
  DosLibrary& dos = *conversion.Dos;
  return GatherPieces(conversion, pipeline, chunk, [&](size_t piece, const LinePiece&) {
    for (size_t index = 0; index < members; ++index) {
      MemberGather& gather = gathers[index];
      SetMember& member = conversion.Members[index];
      PackOutput& output = packer.Members[index].Output;
      const size_t end = chunk.RecordsEnds[piece * members + index];
      std::string_view own = std::string_view(chunk.Records[index]).substr(gather.From, end - gather.From);
      bool written = true;
      if (gather.From == 0 && gather.Wrote && !own.empty()) {
        own.remove_prefix(1 + output.Length);
        written = GatherRecords(dos, member.Handle, member.Counted.Bytes, output, gather.First);
      }
      gather.From = end;
      if (written) written = GatherRecords(dos, member.Handle, member.Counted.Bytes, output, own);
      if (!written) {
        conversion.CurrentFileName = member.Name;
        return false;
      }
    }
    return true;
  });
}

}  // namespace

bool PackSetOnWorkers(Conversion& conversion, SetPacker& packer) {
  const size_t members = packer.Members.size();
  std::vector<MemberGather> gathers(members);
  for (size_t index = 0; index < members; ++index) {
    const size_t room = packer.Members[index].Output.Length + ChunkSlack;
    gathers[index].Last.assign(room, '\0');
    gathers[index].Token.assign(room, '\0');
    CopyLastWord(packer.Members[index], gathers[index].Last.data());
  }
  SetPipeline pipeline(conversion, std::min(conversion.Workers, MostWorkers), [&] {
    auto chunk = std::make_unique<SetChunk>();
    chunk->Packer = StartSetPacker(conversion, false, MovedBlock);
    chunk->Records.resize(members);
    // Made here rather than grown by the workers: a worker that allocates takes memory from an
    // arena of its own thread, whose heap grows by mprotect, and each such call holds the whole
    // process's memory map against the page faults of the reading thread.
    // Twice a member's share of a chunk: the words of a list spread unevenly over its lengths.
    const size_t reserve = std::max<size_t>(MovedBlock, 2 * std::max<size_t>(conversion.ChunkBytes, 1) / members);
    for (std::string& records : chunk->Records) records.reserve(reserve);
    chunk->Last.resize(members);
    for (size_t index = 0; index < members; ++index) {
      chunk->Last[index].assign(packer.Members[index].Output.Length, '\0');
    }
    SetChunk* const coded = chunk.get();
    chunk->Job.Work = [coded] { CodeSetChunk(*coded); };
    return chunk;
  });
  const FedLines fed = FeedLines(conversion, pipeline, packer.Rules.FirstLine, [&](const SetChunk& chunk) {
    return GatherSetChunk(conversion, packer, gathers, pipeline, chunk);
  });
  if (fed.WriteFailed) {
    FailPass(conversion, DosErrorNumber(*conversion.Dos));
    return false;
  }
  if (fed.ReadFailed) {
    conversion.CurrentFileName = conversion.InputName;
    FailPass(conversion, fed.ReadFailure);
    return false;
  }
  return true;
}
