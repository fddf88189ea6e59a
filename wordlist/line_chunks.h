// The producer side of a packing pass on worker threads, the same whichever coder the chunks
// go to. The pass's thread makes every host call that the one-thread loop makes, in the same
// order and with the same sizes: it takes the whole lines of each read-ahead window, and the
// line after them through the line reader, as that loop does (which lines those are depends on
// the bytes alone). It adds them to chunks as pieces: the bytes where the host read them when
// the host shares its buffer, else a copy. A worker codes each chunk on its own; the pass's
// thread, the ordered consumer, takes the chunks back in file order. Reading runs ahead of
// writing by a few chunks, so a failure is taken where the one-thread loop meets it: a write's
// at its block, a read's after every record of the lines before it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "wordlist/cache_lines.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/progress_counter.h"
#include "wordlist/worker_crew.h"

// The threads that code chunks at most, the pass's own included. The pass's thread, which reads
// and writes every byte, keeps fewer than that busy; the spare ones take up the slack when one
// is held up (on a shared machine, by other work), so that no chunk waits for a thread and the
// pass's own thread never has to code one. Each costs a chunk slot of about 1 MB of memory.
constexpr size_t MostWorkers = 6;

// A piece of a chunk: whole lines of one read-ahead window, or one line from the line reader.
// A chunk's pieces are in the order of the file.
struct LinePiece {
  size_t Begin = 0;  // the piece's bytes in the chunk, when they were copied there
  size_t End = 0;
  // Or the bytes where the host read them, in its buffer, which HostBuffer keeps alive.
  std::string_view HostBytes;
  std::shared_ptr<const char[]> HostBuffer;
  bool FromLineReader = false;  // one line the line reader gave, else whole lines of a window
  bool EndsWindow = false;      // the last piece of a window's whole lines
  int64_t Lines = 0;            // set by the coder
};

// The lines a worker codes as one job. A pass's chunk adds its coder and what it codes into.
struct LineChunk {
  CrewJob Job;
  std::string Bytes;  // the lines copied, where the host did not share its buffer
  size_t Size = 0;    // the bytes of all its lines
  std::vector<LinePiece> Pieces;
  bool FirstLine = false;  // the chunk begins the file
};

inline std::string_view PieceBytes(const LineChunk& chunk, const LinePiece& piece) {
  return piece.HostBuffer ? piece.HostBytes
                          : std::string_view(chunk.Bytes.data() + piece.Begin, piece.End - piece.Begin);
}

// A worker's job, for any coder that numbers lines from LinesBefore and keeps where the rule
// bytes lie in Ahead: steps.WholeLines(bytes, taken) codes whole lines until they run out or
// records fill a block, when steps.Filled() holds and steps.Keep() moves them aside;
// steps.ReadLine(line) codes a line as the line reader gave it; steps.EndPiece(index) keeps
// what the piece coded.
template <class Coder, class Steps>
void CodePieces(LineChunk& chunk, Coder& coder, Steps&& steps) {
  coder.LinesBefore = 0;  // the lines are numbered in the chunk
  for (size_t index = 0; index < chunk.Pieces.size(); ++index) {
    LinePiece& piece = chunk.Pieces[index];
    const std::string_view bytes = PieceBytes(chunk, piece);
    if (piece.FromLineReader) {
      piece.Lines = 1;
      steps.ReadLine(bytes);
      ++coder.LinesBefore;
    } else {
      coder.Ahead = RuleBytesAhead{};
      size_t taken = 0;
      piece.Lines = 0;
      for (;;) {
        coder.LinesBefore += piece.Lines;
        const int64_t lines = steps.WholeLines(bytes, taken);
        coder.LinesBefore -= piece.Lines;
        piece.Lines += lines;
        if (!steps.Filled()) break;
        steps.Keep();
      }
      if (taken < bytes.size()) {
        // A last line that a carriage return ends, cut from the window where the byte after
        // it (no line feed) showed that the return ends it.
        std::string_view line = bytes.substr(taken, bytes.size() - taken - 1);
        DropEndOfFileMark(line);
        coder.LinesBefore += piece.Lines;
        steps.ReadLine(line);
        coder.LinesBefore -= piece.Lines;
        ++piece.Lines;
      }
      coder.LinesBefore += piece.Lines;
    }
    steps.EndPiece(index);
  }
  // The host reads into its buffers again once no chunk holds them: it finds them in no
  // worker's caches.
  for (const LinePiece& piece : chunk.Pieces) {
    if (piece.HostBuffer) DropCacheLines(piece.HostBytes);
  }
}

// The chunks in flight, in a ring of slots, and the crew that codes them. Chunk derives from
// LineChunk; its Job codes it.
template <class Chunk>
struct LinePipeline {
  size_t Workers = 0;
  std::vector<std::unique_ptr<Chunk>> Slots;  // the chunks in flight, at most
  size_t ChunkBytes = 0;
  size_t Started = 0;       // chunks handed to the crew
  size_t Finished = 0;      // chunks taken into the output
  int64_t WindowLines = 0;  // the lines of the window being taken, counted once it is written
  // No threads until a first chunk fills up: a short list is coded on the pass's own thread.
  // Last, so that its threads have ended before the chunks' memory goes back to the system,
  // which would otherwise interrupt every processor that runs one of them.
  std::unique_ptr<WorkerCrew> Crew = std::make_unique<WorkerCrew>(0);
  bool CrewStarted = false;  // once: threads the system refused are not asked for again

  // make() gives a slot's chunk, its Job set to code it.
  template <class Make>
  LinePipeline(const ConversionRequest& conversion, size_t workers, Make make)
      : Workers(workers), ChunkBytes(std::max<size_t>(conversion.ChunkBytes, 1)) {
    for (size_t i = 0; i < workers + 2; ++i) {
      Slots.push_back(make());
      // A chunk runs past its size by at most one window's lines or one line from the line
      // reader; its buffer is made once, not grown again and again while the crew works.
      Slots.back()->Bytes.reserve(ChunkBytes + OutputBlock + LineBufferSize);
    }
  }
  ~LinePipeline() {
    // A chunk still with the crew may be coding; it is waited for before its bytes go. What it
    // threw is dropped: the pass is ending already, by the failure that brought it here.
    for (; Finished < Started; ++Finished) {
      try {
        Crew->Wait(Slots[Finished % Slots.size()]->Job);
      } catch (...) {
      }
    }
  }
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // The chunk being filled: the one the crew gets next.
  Chunk& NextChunk() { return *Slots[Started % Slots.size()]; }
};

// Takes a coded chunk's pieces in file order: gather(index, piece) takes what piece index
// coded (false when a write failed), and the counter moves where the one-thread loop moves it,
// a line from the line reader before its record, a window's lines once all of them are taken.
template <class Chunk, class Gather>
bool GatherPieces(Conversion& conversion, LinePipeline<Chunk>& pipeline, const Chunk& chunk, Gather&& gather) {
  for (size_t index = 0; index < chunk.Pieces.size(); ++index) {
    const LinePiece& piece = chunk.Pieces[index];
    if (piece.FromLineReader) AdvanceProgress(conversion);
    if (!gather(index, piece)) return false;
    if (piece.FromLineReader) continue;
    pipeline.WindowLines += piece.Lines;
    if (piece.EndsWindow && pipeline.WindowLines > 0) AdvanceProgress(conversion, pipeline.WindowLines);
    if (piece.EndsWindow) pipeline.WindowLines = 0;
  }
  return true;
}

// The consumer's side: takeChunk(chunk) gathers a coded chunk into the output (false when a
// write failed). The functions below are the producer's, over a pipeline and its consumer.
template <class Chunk, class Take>
struct LineFeed {
  Conversion& Pass;
  LinePipeline<Chunk>& Pipeline;
  Take TakeCoded;

  // Gathers the oldest chunk in flight and frees its slot. False when a write failed.
  bool TakeChunk() {
    Chunk& chunk = *Pipeline.Slots[Pipeline.Finished % Pipeline.Slots.size()];
    Pipeline.Crew->Wait(chunk.Job);
    ++Pipeline.Finished;
    const bool wrote = TakeCoded(chunk);
    chunk.Pieces.clear();
    return wrote;
  }

  // Hands the chunk being filled to the crew, once it holds anything, and frees the slot the
  // next one is filled in. The last chunk of a list that never filled one is coded at once.
  // False when a write failed.
  bool StartChunk(bool last = false) {
    Chunk& chunk = Pipeline.NextChunk();
    if (chunk.Pieces.empty()) return true;
    if (!last && !Pipeline.CrewStarted) {
      Pipeline.CrewStarted = true;
      Pipeline.Crew = std::make_unique<WorkerCrew>(Pipeline.Workers - 1);
    }
    Pipeline.Crew->Start(chunk.Job);
    ++Pipeline.Started;
    if (Pipeline.Started - Pipeline.Finished < Pipeline.Slots.size()) return true;
    return TakeChunk();
  }

  // The chunk being filled, emptied first when it holds no piece yet.
  Chunk& ReadyNextChunk() {
    Chunk& chunk = Pipeline.NextChunk();
    if (chunk.Pieces.empty()) {
      chunk.Bytes.clear();
      chunk.Size = 0;
    }
    return chunk;
  }

  // Adds a piece of lines to the chunk being filled: the bytes themselves, or where they lie
  // in the host's buffer when hostBuffer keeps it.
  LinePiece& AddPiece(std::string_view bytes, bool firstLine, const std::shared_ptr<const char[]>& hostBuffer = {}) {
    Chunk& chunk = ReadyNextChunk();
    if (chunk.Pieces.empty()) chunk.FirstLine = firstLine;
    LinePiece& piece = chunk.Pieces.emplace_back();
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

  // Adds a window's whole lines, cut at line feeds where the chunks fill up. False when a
  // write failed.
  bool AddWindowLines(std::string_view lines, bool& firstLine, const std::shared_ptr<const char[]>& hostBuffer) {
    while (!lines.empty()) {
      const Chunk& chunk = ReadyNextChunk();
      const size_t room = Pipeline.ChunkBytes > chunk.Size ? Pipeline.ChunkBytes - chunk.Size : 1;
      size_t cut = lines.size();
      if (cut > room) {
        // The byte after a line feed always begins a line.
        const void* feed = std::memchr(lines.data() + room - 1, '\n', lines.size() - (room - 1));
        if (feed != nullptr) cut = static_cast<size_t>(static_cast<const char*>(feed) - lines.data()) + 1;
      }
      AddPiece(lines.substr(0, cut), firstLine, hostBuffer).EndsWindow = cut == lines.size();
      firstLine = false;
      lines.remove_prefix(cut);
      if (Pipeline.NextChunk().Size >= Pipeline.ChunkBytes && !StartChunk()) return false;
    }
    return true;
  }

  // Gathers every chunk still in flight. False when a write failed.
  bool TakeAllChunks() {
    if (!StartChunk(true)) return false;
    while (Pipeline.Finished < Pipeline.Started) {
      if (!TakeChunk()) return false;
    }
    return true;
  }
};

// How feeding the rest of a list ended.
struct FedLines {
  bool WriteFailed = false;  // its number is in the error record
  bool ReadFailed = false;   // with ReadFailure, after every chunk of the lines before it was taken
  int16_t ReadFailure = 0;
};

// Reads the rest of the list from where the pass stands into chunks for the crew, and has
// takeChunk gather every one of them in file order, as the one-thread loop would have coded
// them from there. firstLine: the next line is the file's first.
template <class Chunk, class Take>
FedLines FeedLines(Conversion& conversion, LinePipeline<Chunk>& pipeline, bool firstLine, Take&& takeChunk) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  LineFeed<Chunk, Take&> feed{conversion, pipeline, takeChunk};
  std::string lineBuffer(LineBufferSize, ' ');
  FedLines fed;
  bool stream = false;
  const auto writeFailed = [&] {
    fed.WriteFailed = true;
    return fed;
  };
  for (;;) {
    const std::string_view ahead = DosReadAhead(dos, handle);
    const size_t taken = WholeLinesIn(ahead);
    // A host that shares its read-ahead buffer spares the copy: the bytes stay where it read them.
    const std::shared_ptr<const char[]> hostBuffer = DosKeepAhead(dos, handle);
    if (!feed.AddWindowLines(ahead.substr(0, taken), firstLine, hostBuffer)) return writeFailed();
    // The next read of a stream may wait for the user, who must see the lines so far counted.
    stream = stream || DosAheadIsStream(dos, handle);
    DosTakeAhead(dos, handle, taken);
    if (stream && !feed.TakeAllChunks()) return writeFailed();
    if (DosAtEnd(dos, handle) == DosTrue) {
      fed.ReadFailed = DosFailed(dos) == DosTrue;
      fed.ReadFailure = DosErrorNumber(dos);
      break;
    }
    const std::string line = DosReadLine(dos, handle, lineBuffer);
    if (DosFailed(dos)) {
      fed.ReadFailed = true;
      fed.ReadFailure = DosErrorNumber(dos);
      break;
    }
    feed.AddPiece(line, firstLine).FromLineReader = true;
    firstLine = false;
    // So may any read where the host shows no bytes ahead.
    stream = stream || DosAheadIsStream(dos, handle);
    if (stream || ahead.empty()) {
      if (!feed.TakeAllChunks()) return writeFailed();
    } else if (pipeline.NextChunk().Size >= pipeline.ChunkBytes && !feed.StartChunk()) {
      return writeFailed();
    }
  }
  if (!feed.TakeAllChunks()) return writeFailed();
  return fed;
}
