#include "wordlist/pack_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_chunks.h"
#include "wordlist/line_word.h"

// A worker codes each chunk on its own, every member's first word against no word at all, so
// that each member's first record in the chunk is a whole word. The chunks are then gathered in
// file order, one after another, by whichever thread finds the next one coded (a worker that
// has just coded it, most often): for each member, that first word is coded again against the
// last word the member kept before the chunk, and the records are copied into the member's
// blocks. The pass's thread only writes the blocks each chunk filled, in the order they filled,
// and moves the counter: the copies stay off the thread that reads and writes every byte.

namespace {

// A worker moves each member's records aside into the chunk's at this many bytes: the coder's
// buffers are made whole (every byte written), and twenty members' blocks of a write's size for
// every chunk in flight would cost megabytes.
constexpr size_t MovedBlock = 4096;

// A block a chunk filled, for the pass's thread to write.
struct FilledBlock {
  size_t Piece = 0;        // the piece of lines whose records filled it
  size_t Member = 0;       // its index
  std::string Owned;       // the member's buffer it was gathered in, or empty
  std::string_view Bytes;  // in Owned, or where it lies whole in the chunk's records
};

// A chunk of the set's lines: its coder and, by member, the records it coded.
struct SetChunk : LineChunk {
  SetPacker Packer;
  std::vector<std::string> Records;  // by member
  std::vector<size_t> RecordsEnds;   // by piece, then member: where the piece's records end
  std::vector<std::string> Last;     // by member: the last word it coded, when it coded one
  std::vector<FilledBlock> Filled;   // the blocks its records filled, in the order they filled
  // Coded and not yet gathered. Set by its coder, cleared by its gatherer: a slot is filled
  // again only after its chunk was gathered and written, so a slot found coded holds the
  // chunk that is gathered next.
  std::atomic<bool> Coded{false};
};

// A worker's coding of a chunk.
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
      NoteLine(Packer.NotUtf8, line, Packer.LinesBefore + 1);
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

// What the gatherer keeps of each member between chunks, beside the records it gathers in the
// pass's own packer.
struct MemberGather {
  std::string Last;                // the last word kept, with room to code against
  std::string Token;               // a chunk's first word, with room to code from
  std::string First;               // its record, coded again
  std::vector<std::string> Spare;  // written buffers to gather in again, under SparesHeld
  bool Wrote = false;              // the chunk being gathered coded a word
  size_t From = 0;                 // the chunk's records gathered so far
};

// The gathering of the chunks, one after another in file order, by any thread.
struct SetGathering {
  SetPacker& Packer;  // the pass's own: every member's block being gathered, and the counts
  std::vector<MemberGather> Members;
  std::vector<SetChunk*> Slots;     // the pipeline's, in its order
  int64_t LinesBefore = 0;          // the lines before the next chunk, for numbering its notes
  size_t Next = 0;                  // the chunk gathered next, counted from the first (under Busy)
  std::atomic<size_t> Gathered{0};  // chunks gathered, for the pass's thread to take
  std::atomic<bool> Busy{false};    // a thread is gathering
  std::mutex SparesHeld;

  explicit SetGathering(SetPacker& packer) : Packer(packer) {}
};

// A buffer for a member's next block, of the size of its own.
std::string BlockBuffer(SetGathering& gathering, size_t member) {
  {
    const std::lock_guard<std::mutex> hold(gathering.SparesHeld);
    std::vector<std::string>& spare = gathering.Members[member].Spare;
    if (!spare.empty()) {
      std::string buffer = std::move(spare.back());
      spare.pop_back();
      return buffer;
    }
  }
  return std::string(gathering.Packer.Members[member].Output.Records.size(), '\0');
}

// Gathers a coded chunk: each member's first word coded again, its records copied into its
// blocks, the blocks that filled listed in the chunk.
void GatherChunk(SetGathering& gathering, SetChunk& chunk) {
  SetPacker& packer = gathering.Packer;
  const SetPacker& coded = chunk.Packer;
  // Counted in the pass's own packer, as the one-thread pass counts them, to be taken when the
  // pass ends well.
  packer.Rules.Counts += coded.Rules.Counts;
  packer.NotUtf8.Add(coded.NotUtf8, gathering.LinesBefore);
  for (const LinePiece& piece : chunk.Pieces) gathering.LinesBefore += piece.Lines;
  chunk.Filled.clear();
  const size_t members = packer.Members.size();
  for (size_t index = 0; index < members; ++index) {
    const LineState& chunkState = coded.Members[index].Output.State;
    PackOutput& output = packer.Members[index].Output;
    MemberGather& gather = gathering.Members[index];
    const size_t length = output.Length;
    output.State.Kept += chunkState.Kept;
    output.State.Repeated += chunkState.Repeated;
    gather.From = 0;
    gather.Wrote = chunkState.Kept != 0;
    if (gather.Wrote) {
      // The member's first record is a whole word: its marker and the word.
      chunk.Records[index].copy(gather.Token.data(), length, 1);
      gather.First.resize(1 + length + ChunkSlack);
      gather.First.resize(EncodeWordInto(gather.Token.data(), gather.Last.data(), length, gather.First.data()));
      // The chunk began with the word that the one before ended with.
      if (gather.First.empty()) {
        --output.State.Kept;
        ++output.State.Repeated;
      }
      chunk.Last[index].copy(gather.Last.data(), length);
    }
  }
  // Piece by piece, each piece's members in ascending order: the order the pass's thread writes
  // the blocks in.
  for (size_t piece = 0; piece < chunk.Pieces.size(); ++piece) {
    for (size_t index = 0; index < members; ++index) {
      PackOutput& output = packer.Members[index].Output;
      MemberGather& gather = gathering.Members[index];
      const auto fill = [&](std::string_view block, bool inBuffer) {
        FilledBlock& filled = chunk.Filled.emplace_back();
        filled.Piece = piece;
        filled.Member = index;
        if (inBuffer) {
          filled.Owned = std::exchange(output.Records, BlockBuffer(gathering, index));
          filled.Bytes = std::string_view(filled.Owned.data(), block.size());
        } else {
          filled.Bytes = block;
        }
        return true;
      };
      const size_t end = chunk.RecordsEnds[piece * members + index];
      std::string_view own = std::string_view(chunk.Records[index]).substr(gather.From, end - gather.From);
      if (gather.From == 0 && gather.Wrote && !own.empty()) {
        own.remove_prefix(1 + output.Length);
        GatherRecordsWith(output, gather.First, fill);
      }
      gather.From = end;
      GatherRecordsWith(output, own, fill);
    }
  }
}

// Gathers the chunks that are coded and next in turn, unless another thread is gathering.
void GatherCoded(SetGathering& gathering) {
  for (;;) {
    if (gathering.Busy.exchange(true)) return;
    for (;;) {
      SetChunk& chunk = *gathering.Slots[gathering.Next % gathering.Slots.size()];
      if (!chunk.Coded.load()) break;
      GatherChunk(gathering, chunk);
      chunk.Coded.store(false);
      ++gathering.Next;
      gathering.Gathered.store(gathering.Next);
    }
    // Next belongs to whoever gathers: read before letting go.
    const SetChunk& next = *gathering.Slots[gathering.Next % gathering.Slots.size()];
    gathering.Busy.store(false);
    // A chunk coded after the look above, whose coder found this thread gathering, is taken
    // here: either its coder sees the gatherer gone, or this thread sees the chunk coded.
    if (!next.Coded.load()) return;
  }
}

// Writes the blocks a gathered chunk filled and moves the counter over its lines. False when a
// write failed, with the member named.
bool WriteChunk(Conversion& conversion, const std::vector<PackedOutput>& outputs, SetGathering& gathering,
                SetPipeline& pipeline, SetChunk& chunk) {
  DosLibrary& dos = *conversion.Dos;
  size_t next = 0;
  return GatherPieces(conversion, pipeline, chunk, [&](size_t piece, const LinePiece&) {
    for (; next < chunk.Filled.size() && chunk.Filled[next].Piece == piece; ++next) {
      FilledBlock& filled = chunk.Filled[next];
      const PackedOutput& output = outputs[filled.Member];
      const bool failed = !WriteBlock(dos, *output.Handle, output.Counted->Bytes, filled.Bytes, !filled.Owned.empty());
      if (!filled.Owned.empty()) {
        const std::lock_guard<std::mutex> hold(gathering.SparesHeld);
        gathering.Members[filled.Member].Spare.push_back(std::move(filled.Owned));
      }
      if (failed) {
        conversion.CurrentFileName = *output.Name;
        return false;
      }
    }
    return true;
  });
}

// Waits until the chunk taken next, whose coding has ended, is gathered: gathers it here when
// no other thread is at it.
void AwaitGathered(SetGathering& gathering, size_t chunk) {
  for (int spins = 0; gathering.Gathered.load() <= chunk; ++spins) {
    GatherCoded(gathering);
    if (gathering.Gathered.load() > chunk) return;
    if (spins < 1000) {
      PauseProcessor();
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace

FedLines PackOnWorkers(Conversion& conversion, SetPacker& packer, const std::vector<PackedOutput>& outputs) {
  const size_t members = packer.Members.size();
  // Before the pipeline, whose end waits for every chunk still in flight: its workers may
  // still gather them.
  SetGathering gathering(packer);
  gathering.Members.resize(members);
  gathering.LinesBefore = conversion.ProgressCount;
  for (size_t index = 0; index < members; ++index) {
    MemberGather& gather = gathering.Members[index];
    const size_t room = packer.Members[index].Output.Length + ChunkSlack;
    gather.Last.assign(room, '\0');
    gather.Token.assign(room, '\0');
    CopyLastWord(packer.Members[index], gather.Last.data());
  }
  FedLines fed;
  {
    SetPipeline pipeline(conversion, std::min(conversion.Workers, MostWorkers), [&] {
      auto chunk = std::make_unique<SetChunk>();
      chunk->Packer = StartSetPacker(conversion.Options, outputs, false, MovedBlock);
      chunk->Records.resize(members);
      // Made here rather than grown by the workers: a worker that allocates takes memory from an
      // arena of its own thread, whose heap grows by mprotect, and each such call holds the whole
      // process's memory map against the page faults of the reading thread. Twice a member's
      // share of a chunk: the words of a list spread unevenly over its lengths.
      const size_t reserve = std::max<size_t>(MovedBlock, 2 * std::max<size_t>(conversion.ChunkBytes, 1) / members);
      for (std::string& records : chunk->Records) records.reserve(reserve);
      chunk->Last.resize(members);
      for (size_t index = 0; index < members; ++index) {
        chunk->Last[index].assign(packer.Members[index].Output.Length, '\0');
      }
      SetChunk* const coded = chunk.get();
      chunk->Job.Work = [coded, &gathering] {
        CodeSetChunk(*coded);
        coded->Coded.store(true);
        GatherCoded(gathering);
      };
      gathering.Slots.push_back(coded);
      return chunk;
    });
    fed = FeedLines(conversion, pipeline, packer.Rules.FirstLine, [&](SetChunk& chunk) {
      AwaitGathered(gathering, pipeline.Finished - 1);
      return WriteChunk(conversion, outputs, gathering, pipeline, chunk);
    });
  }  // the pipeline's end waits for the chunks still in flight after a failed write
  // The packer goes on from the last word each output kept.
  for (size_t index = 0; index < members; ++index)
    SetLastWord(packer.Members[index], gathering.Members[index].Last.data());
  return fed;
}
