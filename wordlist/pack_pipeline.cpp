#include "wordlist/pack_pipeline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "textutil/byte_scan.h"
#include "wordlist/cache_lines.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/progress_counter.h"
#include "wordlist/worker_crew.h"

// The pass's thread makes every host call that the one-thread loop makes, in the same order and
// with the same sizes: it takes the whole lines of each read-ahead window, and the line after
// them through the line reader, as that loop does (which lines those are depends on the bytes
// alone). It adds them to chunks as pieces: the bytes where the host read them when the host
// shares its buffer, else a copy. A worker codes each chunk on its own, its first word against
// no word at all, so that its first record is a whole word. The pass's thread then takes the
// chunks in file order: it codes that first word again against the last word kept before the
// chunk, gathers the records, flushes them in the very blocks the one-thread loop writes, and
// moves the counter where that loop moves it. Reading runs ahead of writing by a few chunks, so
// a failure is taken where the one-thread loop meets it: a write's at its block, a read's after
// every record of the lines before it.

namespace {

// The threads that code chunks at most, the pass's own included. The pass's thread, which reads
// and writes every byte, keeps fewer than that busy; the spare ones take up the slack when one
// is held up (on a shared machine, by other work), so that no chunk waits for a thread and the
// pass's own thread never has to code one. Each costs a chunk slot of about 1 MB of memory.
constexpr size_t MostWorkers = 6;

// A piece of a chunk: whole lines of one read-ahead window, or one line from the line reader.
// A chunk's pieces are in the order of the file.
struct PackPiece {
  size_t Begin = 0;  // the piece's bytes in the chunk, when they were copied there
  size_t End = 0;
  // Or the bytes where the host read them, in its buffer, which HostBuffer keeps alive.
  std::string_view HostBytes;
  std::shared_ptr<const char[]> HostBuffer;
  bool FromLineReader = false;  // one line the line reader gave, else whole lines of a window
  bool EndsWindow = false;      // the last piece of a window's whole lines
  int64_t Lines = 0;            // set by the coder
  size_t RecordsEnd = 0;        // where the piece's records end in Records
};

// A chunk: the pieces a worker codes as one job, and the records it codes them into.
struct PackChunk {
  CrewJob Job;
  LineCoder Coder;
  std::string Bytes;  // the lines copied, where the host did not share its buffer
  size_t Size = 0;    // the bytes of all its lines
  std::vector<PackPiece> Pieces;
  bool FirstLine = false;  // the chunk begins the file
  std::string Records;
};

// A worker's job.
void CodeChunk(PackChunk& chunk) {
  LineCoder& coder = chunk.Coder;
  PackOutput& output = coder.Output;
  std::memset(output.Words.data(), 0, output.Words.size());
  output.State.ShortPrev = 0;
  output.State.Gathered = 0;
  output.State.Kept = 0;
  output.State.Repeated = 0;
  output.State.Blank = 0;
  coder.Rules.Counts = LineCounts{};
  coder.NotUtf8 = NotUtf8Lines{};
  coder.LinesBefore = 0;  // the lines are numbered in the chunk
  coder.Rules.FirstLine = chunk.FirstLine;
  chunk.Records.clear();
  const auto keep = [&] {
    chunk.Records.append(output.Records.data(), output.State.Gathered);
    output.State.Gathered = 0;
  };
  for (PackPiece& piece : chunk.Pieces) {
    const std::string_view bytes = piece.HostBuffer
                                       ? piece.HostBytes
                                       : std::string_view(chunk.Bytes.data() + piece.Begin, piece.End - piece.Begin);
    if (piece.FromLineReader) {
      piece.Lines = 1;
      PackReadLine(coder, bytes);
      ++coder.LinesBefore;
    } else {
      coder.Ahead = RuleBytesAhead{};
      size_t taken = 0;
      piece.Lines = 0;
      for (;;) {
        coder.LinesBefore += piece.Lines;
        const int64_t lines = PackWholeLines(coder, bytes, taken);
        coder.LinesBefore -= piece.Lines;
        piece.Lines += lines;
        if (output.State.Gathered < OutputBlock) break;
        keep();
      }
      if (taken < bytes.size()) {
        // A last line that a carriage return ends, cut from the window where the byte after
        // it (no line feed) showed that the return ends it.
        std::string_view line = bytes.substr(taken, bytes.size() - taken - 1);
        DropEndOfFileMark(line);
        coder.LinesBefore += piece.Lines;
        PackReadLine(coder, line);
        coder.LinesBefore -= piece.Lines;
        ++piece.Lines;
      }
      coder.LinesBefore += piece.Lines;
    }
    keep();
    piece.RecordsEnd = chunk.Records.size();
  }
  // The host reads into its buffers again once no chunk holds them: it finds them in no
  // worker's caches.
  for (const PackPiece& piece : chunk.Pieces) {
    if (piece.HostBuffer) DropCacheLines(piece.HostBytes);
  }
}

// The chunks in flight, in a ring of slots, and the crew that codes them.
struct PackPipeline {
  size_t Workers = 0;
  std::vector<std::unique_ptr<PackChunk>> Slots;  // the chunks in flight, at most
  size_t ChunkBytes = 0;
  size_t Started = 0;       // chunks handed to the crew
  size_t Finished = 0;      // chunks taken into the output
  int64_t WindowLines = 0;  // the lines of the window being taken, counted once it is written
  // No threads until a first chunk fills up: a short list is coded on the pass's own thread.
  // Last, so that its threads have ended before the chunks' memory goes back to the system,
  // which would otherwise interrupt every processor that runs one of them.
  std::unique_ptr<WorkerCrew> Crew = std::make_unique<WorkerCrew>(0);

  PackPipeline(const Conversion& conversion, size_t workers)
      : Workers(workers), ChunkBytes(std::max<size_t>(conversion.ChunkBytes, 1)) {
    Conversion blank;  // a coder starts with no word before its chunk
    blank.WordLength = conversion.WordLength;
    for (size_t i = 0; i < workers + 2; ++i) {
      auto work = std::make_unique<PackChunk>();
      work->Coder = StartLineCoder(blank);
      work->Coder.Rules = RulesFor(conversion.Options);
      // A chunk runs past its size by at most one window's lines or one line from the line
      // reader; its buffers are made once, not grown again and again while the crew works.
      work->Bytes.reserve(ChunkBytes + OutputBlock + LineBufferSize);
      work->Records.reserve(ChunkBytes + OutputBlock + LineBufferSize);
      PackChunk* const chunk = work.get();
      work->Job.Work = [chunk] { CodeChunk(*chunk); };
      Slots.push_back(std::move(work));
    }
  }
  ~PackPipeline() {
    // A chunk still with the crew may be coding; it is waited for before its bytes go.
    for (; Finished < Started; ++Finished) Crew->Wait(Slots[Finished % Slots.size()]->Job);
  }
  PackPipeline(const PackPipeline&) = delete;
  PackPipeline& operator=(const PackPipeline&) = delete;

  // The chunk being filled: the one the crew gets next.
  PackChunk& NextChunk() { return *Slots[Started % Slots.size()]; }
};

// Adds records (whole ones) to the gathered output, flushing it each time it reaches a block
// after the record that reached it. False when a write failed.
bool GatherRecords(Conversion& conversion, PackOutput& output, std::string_view records) {
  LineState& state = output.State;
  while (!records.empty()) {
    const size_t room = OutputBlock - state.Gathered;
    size_t cut = records.size();
    // A record begins with its marker, the only byte of 32 or less that records hold.
    if (cut >= room) {
      cut = static_cast<size_t>(FindByteBelow(records.data() + room, records.data() + cut, 33) - records.data());
    }
    if (state.Gathered == 0 && cut >= OutputBlock) {
      // A whole block in one piece goes out from where it lies.
      DosWrite(*conversion.Dos, conversion.OutputHandle, records.substr(0, cut));
      if (DosFailed(*conversion.Dos)) return false;
      conversion.Counted.Bytes += static_cast<int64_t>(cut);
      records.remove_prefix(cut);
      continue;
    }
    std::memcpy(output.Records.data() + state.Gathered, records.data(), cut);
    state.Gathered += cut;
    records.remove_prefix(cut);
    if (state.Gathered >= OutputBlock && !WriteGathered(conversion, output.Records, state.Gathered)) return false;
  }
  return true;
}

// Gathers a coded chunk into the output, its first word coded again against the last word kept
// before it, and counts its lines. False when a write failed.
bool GatherChunk(Conversion& conversion, PackOutput& output, PackPipeline& pipeline, const PackChunk& chunk) {
  const PackOutput& coded = chunk.Coder.Output;
  const size_t length = output.Length;
  LineState& state = output.State;
  std::string_view records(chunk.Records);
  std::string first;  // the first record, coded again
  const bool wrote = coded.State.Kept != 0;
  conversion.Dropped += chunk.Coder.Rules.Counts;
  // The lines of the chunks before it are counted, or wait for the end of their window.
  conversion.NotUtf8.Add(chunk.Coder.NotUtf8, conversion.ProgressCount + pipeline.WindowLines);
  conversion.Dropped.NoWord += coded.State.Blank;
  state.Kept += coded.State.Kept;
  state.Repeated += coded.State.Repeated;
  if (wrote) {
    // The chunk's first record is a whole word: its marker and the word.
    first.resize(length + 1 + ChunkSlack);
    records.copy(state.Token, length, 1);
    if (IsShortWord(length)) {
      uint64_t value = 0;
      std::memcpy(&value, state.Token, sizeof value);
      value &= LowBytes(length);
      first.resize(EncodeShortWord(value, state.ShortPrev, length, first.data()));
      state.ShortPrev = coded.State.ShortPrev;
    } else {
      first.resize(EncodeWordInto(state.Token, state.Prev, length, first.data()));
      std::memcpy(state.Prev, coded.State.Prev, length);
    }
    // The chunk began with the word that the one before ended with.
    if (first.empty()) {
      --state.Kept;
      ++state.Repeated;
    }
  }
  size_t from = 0;
  for (const PackPiece& piece : chunk.Pieces) {
    if (piece.FromLineReader) AdvanceProgress(conversion);
    std::string_view own = records.substr(from, piece.RecordsEnd - from);
    if (from == 0 && wrote && !own.empty()) {
      own.remove_prefix(1 + length);
      if (!GatherRecords(conversion, output, first)) return false;
    }
    from = piece.RecordsEnd;
    if (!GatherRecords(conversion, output, own)) return false;
    if (piece.FromLineReader) continue;
    pipeline.WindowLines += piece.Lines;
    if (piece.EndsWindow && pipeline.WindowLines > 0) AdvanceProgress(conversion, pipeline.WindowLines);
    if (piece.EndsWindow) pipeline.WindowLines = 0;
  }
  return true;
}

// Gathers the oldest chunk in flight into the output and frees its slot. False when a write
// failed.
bool TakeChunk(Conversion& conversion, PackOutput& output, PackPipeline& pipeline) {
  PackChunk& chunk = *pipeline.Slots[pipeline.Finished % pipeline.Slots.size()];
  pipeline.Crew->Wait(chunk.Job);
  ++pipeline.Finished;
  const bool wrote = GatherChunk(conversion, output, pipeline, chunk);
  chunk.Pieces.clear();
  return wrote;
}

// Hands the chunk being filled to the crew, once it holds anything, and frees the slot the
// next one is filled in. The last chunk of a list that never filled one is coded at once.
// False when a write failed.
bool StartChunk(Conversion& conversion, PackOutput& output, PackPipeline& pipeline, bool last = false) {
  PackChunk& chunk = pipeline.NextChunk();
  if (chunk.Pieces.empty()) return true;
  if (!last && pipeline.Crew->Threads() == 0) pipeline.Crew = std::make_unique<WorkerCrew>(pipeline.Workers - 1);
  pipeline.Crew->Start(chunk.Job);
  ++pipeline.Started;
  if (pipeline.Started - pipeline.Finished < pipeline.Slots.size()) return true;
  return TakeChunk(conversion, output, pipeline);
}

// The chunk being filled, emptied first when it holds no piece yet.
PackChunk& ReadyNextChunk(PackPipeline& pipeline) {
  PackChunk& chunk = pipeline.NextChunk();
  if (chunk.Pieces.empty()) {
    chunk.Bytes.clear();
    chunk.Size = 0;
  }
  return chunk;
}

// Adds a piece of lines to the chunk being filled: the bytes themselves, or where they lie in
// the host's buffer when hostBuffer keeps it.
PackPiece& AddPiece(PackPipeline& pipeline, std::string_view bytes, bool firstLine,
                    const std::shared_ptr<const char[]>& hostBuffer = {}) {
  PackChunk& chunk = ReadyNextChunk(pipeline);
  if (chunk.Pieces.empty()) chunk.FirstLine = firstLine;
  PackPiece& piece = chunk.Pieces.emplace_back();
  if (hostBuffer) {
    piece.HostBytes = bytes;
    piece.HostBuffer = hostBuffer;
  } else {
    piece.Begin = chunk.Bytes.size();
    chunk.Bytes.append(bytes);
    piece.End = chunk.Bytes.size();
  }
  chunk.Size += bytes.size();
  return piece;
}

// Adds a window's whole lines, cut at line feeds where the chunks fill up. False when a write
// failed.
bool AddWindowLines(Conversion& conversion, PackOutput& output, PackPipeline& pipeline, std::string_view lines,
                    bool& firstLine, const std::shared_ptr<const char[]>& hostBuffer) {
  while (!lines.empty()) {
    const PackChunk& chunk = ReadyNextChunk(pipeline);
    const size_t room = pipeline.ChunkBytes > chunk.Size ? pipeline.ChunkBytes - chunk.Size : 1;
    size_t cut = lines.size();
    if (cut > room) {
      // The byte after a line feed always begins a line.
      const void* feed = std::memchr(lines.data() + room - 1, '\n', lines.size() - (room - 1));
      if (feed != nullptr) cut = static_cast<size_t>(static_cast<const char*>(feed) - lines.data()) + 1;
    }
    AddPiece(pipeline, lines.substr(0, cut), firstLine, hostBuffer).EndsWindow = cut == lines.size();
    firstLine = false;
    lines.remove_prefix(cut);
    if (pipeline.NextChunk().Size >= pipeline.ChunkBytes && !StartChunk(conversion, output, pipeline)) return false;
  }
  return true;
}

// Gathers every chunk still in flight into the output. False when a write failed.
bool TakeAllChunks(Conversion& conversion, PackOutput& output, PackPipeline& pipeline) {
  if (!StartChunk(conversion, output, pipeline, true)) return false;
  while (pipeline.Finished < pipeline.Started) {
    if (!TakeChunk(conversion, output, pipeline)) return false;
  }
  return true;
}

}  // namespace

void PackOnWorkers(Conversion& conversion, LineCoder& coder) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  PackOutput& output = coder.Output;
  PackPipeline pipeline(conversion, std::min(conversion.Workers, MostWorkers));
  std::string lineBuffer(LineBufferSize, ' ');
  bool firstLine = coder.Rules.FirstLine;
  const auto failWriting = [&] { FailPass(conversion, DosErrorNumber(dos)); };
  bool stream = false;
  bool readFailed = false;
  int16_t readFailure = 0;
  for (;;) {
    const std::string_view ahead = DosReadAhead(dos, handle);
    const size_t taken = WholeLinesIn(ahead);
    // A host that shares its read-ahead buffer spares the copy: the bytes stay where it read them.
    const std::shared_ptr<const char[]> hostBuffer = DosKeepAhead(dos, handle);
    if (!AddWindowLines(conversion, output, pipeline, ahead.substr(0, taken), firstLine, hostBuffer)) {
      return failWriting();
    }
    // The next read of a stream may wait for the user, who must see the lines so far counted.
    stream = stream || DosAheadIsStream(dos, handle);
    DosTakeAhead(dos, handle, taken);
    if (stream && !TakeAllChunks(conversion, output, pipeline)) return failWriting();
    if (DosAtEnd(dos, handle) == DosTrue) {
      readFailed = DosFailed(dos) == DosTrue;
      readFailure = DosErrorNumber(dos);
      break;
    }
    const std::string line = DosReadLine(dos, handle, lineBuffer);
    if (DosFailed(dos)) {
      readFailed = true;
      readFailure = DosErrorNumber(dos);
      break;
    }
    AddPiece(pipeline, line, firstLine).FromLineReader = true;
    firstLine = false;
    // So may any read where the host shows no bytes ahead.
    stream = stream || DosAheadIsStream(dos, handle);
    if (stream || ahead.empty()) {
      if (!TakeAllChunks(conversion, output, pipeline)) return failWriting();
    } else if (pipeline.NextChunk().Size >= pipeline.ChunkBytes && !StartChunk(conversion, output, pipeline)) {
      return failWriting();
    }
  }
  if (!TakeAllChunks(conversion, output, pipeline)) return failWriting();
  if (!readFailed) return EndPass(conversion, output);
  // What was gathered came from the lines before the failed read.
  if (!WriteGathered(conversion, output.Records, output.State.Gathered)) return failWriting();
  FailPass(conversion, readFailure);
}
