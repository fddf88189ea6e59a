// Packing on several workers must be packing on one: for lists of every kind of line, cut into
// chunks of a few dozen bytes so that every kind falls on and across their edges, the bytes
// written, the screen, the counter, the last word and the number are those of one worker, and
// so is every failure of a read or a write (the same call struck, counted per service).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "host/command_tail.h"
#include "host/host_video.h"
#include "testing/faulty_files.h"
#include "testing/memory_files.h"
#include "testing/pipeline_cases.h"
#include "testing/test_files.h"
#include "wordlist/conversion_machine.h"

namespace {

struct Outcome {
  int ExitCode = -1;
  std::vector<std::string> Rows;
  std::optional<std::string> Written;  // what the run left in the output (kept even on failure)
  int64_t ProgressCount = 0;
  std::string PrevWord;
  int64_t Reads = 0;  // calls of the read service
  int64_t Writes = 0;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.ExitCode == b.ExitCode && a.Rows == b.Rows && a.Written == b.Written && a.ProgressCount == b.ProgressCount &&
         a.PrevWord == b.PrevWord && a.Reads == b.Reads && a.Writes == b.Writes;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "exit " << o.ExitCode << ", count " << o.ProgressCount << ", prev \"" << o.PrevWord << "\", "
      << (o.Written ? std::to_string(o.Written->size()) + " bytes" : "no output") << ", " << o.Reads << " reads, "
      << o.Writes << " writes, row 13 \"" << o.Rows.at(12) << "\"";
}

class PackingWorkers : public ::testing::Test {
 protected:
  Outcome Pack(const std::string& list, const std::string& outputName, const Spread& spread,
               std::optional<int64_t> minScore, bool window, const std::vector<HostFault>& faults = {},
               size_t bufferSize = 1024) {
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put("list.txt", list);
    const CommandLine line = BuildCommandTail({"list.txt", outputName});
    // Small reads, so that the lines of a short list fall on many edges of the host's window.
    MemoryFiles files(disk, bufferSize);
    files.SharesReadAhead = spread.Shared;
    FaultyFiles faulty(files);
    if (!window) faulty.HideReadAhead();
    faulty.Faults = faults;
    faulty.KeepWritten = true;
    ConversionMachine machine(faulty);
    machine.Record.Workers = spread.Workers;
    machine.Record.ChunkBytes = spread.ChunkBytes;
    machine.Record.Options.MinScore = minScore;
    Outcome outcome;
    outcome.ExitCode = MainSequence(machine.Record, line.Tail);
    for (int16_t row = 1; row <= HostVideo::Rows; ++row) outcome.Rows.push_back(RowCharacters(machine.Screen, row));
    outcome.Written = disk->Get(outputName);
    outcome.ProgressCount = machine.Record.ProgressCount;
    outcome.PrevWord = machine.Record.PrevWord;
    outcome.Reads = faulty.CallsOf(HostService::Read);
    outcome.Writes = faulty.CallsOf(HostService::Write);
    return outcome;
  }
};

struct ListCase {
  const char* what;
  size_t Length;
  size_t Bytes;
  bool ByteOrderMark;
  std::optional<int64_t> MinScore;
  std::string Tail;  // added at the end
};

const std::vector<ListCase> ListCases = {
    {"four-letter words", 4, 12000, false, std::nullopt, ""},
    {"eight-letter words, the longest kept in a value", 8, 12000, false, std::nullopt, ""},
    {"one-letter words", 1, 6000, false, std::nullopt, ""},
    {"eleven-letter words, coded in memory", 11, 14000, false, std::nullopt, ""},
    {"a byte-order mark on the first line", 5, 8000, true, std::nullopt, ""},
    {"scores below a minimum dropped", 6, 10000, false, 40, ""},
    {"a last line without its end", 4, 9000, false, std::nullopt, "abcd"},
    {"a last line that is a carriage return's", 4, 9000, false, std::nullopt, "abcd\r"},
    {"a line too long for the buffer", 4, 9000, false, std::nullopt, std::string(2100, 'z') + "\r\nabcd\r\n"},
    {"an empty list", 4, 0, false, std::nullopt, ""},
    {"one line", 4, 0, false, std::nullopt, "Abcd\r\n"},
};

// A list is spread once it has filled a few chunks: with the largest, a short one never is.
const std::vector<Spread> Spreads = {
    {3, 40, true}, {3, 40, false}, {3, 1, true}, {2, 300, false}, {4, 1500, true}, {3, 256 * 1024, true},
};

TEST_F(PackingWorkers, SpreadOverWorkersGivesWhatOneWorkerGives) {
  std::mt19937 random(17);
  for (const ListCase& c : ListCases) {
    const std::string list = MixedList(random, c.Bytes, c.Length, c.ByteOrderMark) + c.Tail;
    const std::string name = "out" + std::to_string(c.Length);
    for (const bool window : {true, false}) {
      const Outcome one = Pack(list, name, {}, c.MinScore, window);
      for (const Spread& spread : Spreads) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(spread.Workers) + " workers, chunks of " +
                     std::to_string(spread.ChunkBytes) + (spread.Shared ? "" : ", copied") +
                     (window ? ", lines from the window" : ", through read calls"));
        EXPECT_EQ(Pack(list, name, spread, c.MinScore, window), one);
      }
    }
  }
}

// In a window of the usual 64 KiB, lines near the line buffer's limit lie whole among the usual
// ones, and a line too long for it stops the whole lines where one worker stops them: each
// window's lines are then cut one by one, as the one-worker loop takes them.
TEST_F(PackingWorkers, LongLinesInAWideWindowAreTakenAsByOneWorker) {
  std::mt19937 random(23);
  auto list = [&](bool tooLong) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
      text += ManyWords(random, 300, 5);
      text += std::string(1000 + random() % 1047, 'x') + (i % 2 ? "\r\n" : "\n");
      if (tooLong && i == 40) text += std::string(3000, 'y') + "\r\n";
    }
    return text;
  };
  for (const bool tooLong : {false, true}) {
    const std::string text = list(tooLong);
    const Outcome one = Pack(text, "out5", {}, std::nullopt, true, {}, 64 * 1024);
    EXPECT_EQ(one.ExitCode, tooLong ? 83 : 0);
    for (const Spread& spread : {Spread{3, 40, true}, Spread{3, 4096, false}, Spread{4, 20000, true}}) {
      SCOPED_TRACE(std::string(tooLong ? "a line too long, " : "") + std::to_string(spread.ChunkBytes) +
                   " bytes a chunk");
      EXPECT_EQ(Pack(text, "out5", spread, std::nullopt, true, {}, 64 * 1024), one);
    }
  }
}

// Every read and write of a list that fills several blocks failed in turn, for that call alone
// and for it and every later one: the same bytes written before it, the same screen and
// number, the same counter.
TEST_F(PackingWorkers, EveryFailureIsMetWhereOneWorkerMeetsIt) {
  std::mt19937 random(5);
  const std::string list = ManyWords(random, 30000, 7) + MixedList(random, 3000, 7, false);
  constexpr size_t Reads = 16 * 1024;
  const Outcome clean = Pack(list, "out7", {}, std::nullopt, true, {}, Reads);
  ASSERT_EQ(clean.ExitCode, 0);
  ASSERT_GT(clean.Writes, 3);
  for (const SweptFault& swept : EveryReadAndWriteFailed(clean.Reads, clean.Writes)) {
    const Outcome one = Pack(list, "out7", {}, std::nullopt, true, {swept.Fault}, Reads);
    for (const Spread& spread : {Spread{3, 3000, true}, Spread{2, 16 * 1024, false}}) {
      SCOPED_TRACE(swept.What + ", " + std::to_string(spread.Workers) + " workers");
      const Outcome spreadRun = Pack(list, "out7", spread, std::nullopt, true, {swept.Fault}, Reads);
      // Reading runs ahead of writing: after a failed write, reads one worker never made.
      Outcome expected = one;
      if (swept.Fault.Service == HostService::Write) expected.Reads = spreadRun.Reads;
      EXPECT_EQ(spreadRun, expected);
    }
  }
}

}  // namespace
