// Packing a set on several workers must be packing it on one: for lists of every kind of line
// and of many lengths, cut into chunks of a few dozen bytes so that every kind falls on and
// across their edges, every member's bytes, the screen, the counter, the counts --report shows
// and the number are those of one worker. A failed read is met where one worker meets it; a
// failed write fails the run with the same number, and the set stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "host/command_tail.h"
#include "host/host_video.h"
#include "testing/faulty_files.h"
#include "testing/memory_files.h"
#include "testing/pipeline_cases.h"
#include "wordlist/conversion_machine.h"

namespace {

struct MemberOutcome {
  std::optional<std::string> Bytes;
  int64_t Kept = 0;
  int64_t Repeated = 0;
  int64_t Written = 0;
  bool operator==(const MemberOutcome&) const = default;
};

struct Outcome {
  int ExitCode = -1;
  std::vector<std::string> Rows;
  std::vector<MemberOutcome> Members;
  int64_t ProgressCount = 0;
  int64_t NoWord = 0;
  int64_t Unusable = 0;
  int64_t NoScore = 0;
  int64_t BelowMinimum = 0;
  int64_t NotUtf8 = 0;
  int64_t FirstNotUtf8 = 0;
  int64_t Reads = 0;  // calls of the read service
  int64_t Writes = 0;
  std::vector<std::string> Names;  // every file the run left
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "exit " << o.ExitCode << ", count " << o.ProgressCount << ", " << o.Reads << " reads, " << o.Writes
      << " writes, no word " << o.NoWord << ", not UTF-8 " << o.NotUtf8 << " from " << o.FirstNotUtf8 << ", row 13 \""
      << o.Rows.at(12) << "\"";
  for (size_t i = 0; i < o.Members.size(); ++i) {
    const MemberOutcome& m = o.Members[i];
    *os << "; member " << i << ": " << (m.Bytes ? std::to_string(m.Bytes->size()) + " bytes" : "none") << ", kept "
        << m.Kept << ", repeated " << m.Repeated;
  }
}

const std::string OldMember =
    "\x0D"
    "OLD\x0A";

// The rows with every member's name (W and its digits) as W#.
std::vector<std::string> WithoutMemberNames(std::vector<std::string> rows) {
  for (std::string& row : rows) row = std::regex_replace(row, std::regex("W[0-9]+"), "W#");
  return rows;
}

class SetWorkers : public ::testing::Test {
 protected:
  Outcome Pack(const std::string& list, const std::vector<int16_t>& lengths, const Spread& spread,
               std::optional<int64_t> minScore, bool window, const std::vector<HostFault>& faults = {},
               size_t bufferSize = 1024) {
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put("list.txt", list);
    for (const int16_t length : lengths) disk->Put("w" + std::to_string(length), OldMember);
    const CommandLine line = BuildCommandTail({"list.txt", "w"});
    // Small reads, so that the lines of a short list fall on many edges of the host's window.
    MemoryFiles files(disk, bufferSize);
    files.SharesReadAhead = spread.Shared;
    FaultyFiles faulty(files);
    if (!window) faulty.HideReadAhead();
    faulty.Faults = faults;
    ConversionMachine machine(faulty);
    machine.Record.Workers = spread.Workers;
    machine.Record.ChunkBytes = spread.ChunkBytes;
    machine.Record.Options.MinScore = minScore;
    machine.Record.Options.Lengths = lengths;
    Outcome outcome;
    outcome.ExitCode = MainSequence(machine.Record, line.Tail);
    for (int16_t row = 1; row <= HostVideo::Rows; ++row) outcome.Rows.push_back(RowCharacters(machine.Screen, row));
    for (size_t i = 0; i < lengths.size(); ++i) {
      MemberOutcome member;
      member.Bytes = disk->Get("w" + std::to_string(lengths[i]));
      if (i < machine.Record.Members.size()) {
        const SetMember& made = machine.Record.Members[i];
        member.Kept = made.Counted.Kept;
        member.Repeated = made.Counted.Repeated;
        member.Written = made.Counted.Bytes;
      }
      outcome.Members.push_back(member);
    }
    outcome.ProgressCount = machine.Record.ProgressCount;
    outcome.NoWord = machine.Record.Dropped.NoWord;
    outcome.Unusable = machine.Record.Dropped.Unusable;
    outcome.NoScore = machine.Record.Dropped.NoScore;
    outcome.BelowMinimum = machine.Record.Dropped.BelowMinimum;
    outcome.NotUtf8 = machine.Record.NotUtf8.Count;
    outcome.FirstNotUtf8 = machine.Record.NotUtf8.First;
    outcome.Reads = faulty.CallsOf(HostService::Read);
    outcome.Writes = faulty.CallsOf(HostService::Write);
    outcome.Names = disk->Names();
    return outcome;
  }
};

// Lines of every kind for the lengths around each of a set's, one after another, then mixed.
std::string SetList(std::mt19937& random, const std::vector<size_t>& lengths, size_t bytesEach, bool byteOrderMark) {
  std::string text = byteOrderMark ? "\xEF\xBB\xBF" : "";
  for (const size_t length : lengths) text += MixedList(random, bytesEach, length, false);
  std::vector<std::string> lines;
  for (size_t i = 0; i < 400; ++i) {
    const size_t length = lengths[random() % lengths.size()];
    lines.push_back(MixedList(random, 1, length, false));
  }
  for (const std::string& line : lines) text += line;
  return text;
}

struct SetCase {
  const char* what;
  std::vector<int16_t> Lengths;
  std::vector<size_t> ListLengths;  // the lengths the list's lines are made around
  size_t BytesEach;
  bool ByteOrderMark;
  std::optional<int64_t> MinScore;
  std::string Tail;
};

const std::vector<SetCase> SetCases = {
    {"3 to 7 from words of 3 to 7", {3, 4, 5, 6, 7}, {3, 4, 5, 6, 7}, 3000, false, std::nullopt, ""},
    {"short and chunked-long words", {1, 2, 8, 9, 31, 32, 33}, {1, 2, 8, 9, 31, 32, 33}, 2500, false, std::nullopt, ""},
    {"a byte-order mark, scores below a minimum", {4, 5, 6}, {4, 5, 6}, 4000, true, 40, ""},
    {"lengths the list never gives", {2, 40, 2000}, {5, 6}, 3000, false, std::nullopt, ""},
    {"a last line without its end", {4, 5}, {4, 5}, 5000, false, std::nullopt, "abcd"},
    {"a last line that is a carriage return's", {4, 5}, {4, 5}, 5000, false, std::nullopt, "abcde\r"},
    {"a line too long for the buffer",
     {4, 5},
     {4, 5},
     5000,
     false,
     std::nullopt,
     std::string(2100, 'z') + "\r\nabcd\r\n"},
    {"an empty list", {3, 4}, {}, 0, false, std::nullopt, ""},
};

const std::vector<Spread> Spreads = {
    {3, 40, true}, {3, 40, false}, {3, 1, true}, {2, 300, false}, {4, 1500, true}, {3, 256 * 1024, true},
};

TEST_F(SetWorkers, SpreadOverWorkersGivesWhatOneWorkerGives) {
  std::mt19937 random(2026);
  for (const SetCase& c : SetCases) {
    const std::string list =
        (c.ListLengths.empty() ? std::string() : SetList(random, c.ListLengths, c.BytesEach, c.ByteOrderMark)) + c.Tail;
    for (const bool window : {true, false}) {
      const Outcome one = Pack(list, c.Lengths, {}, c.MinScore, window);
      for (const Spread& spread : Spreads) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(spread.Workers) + " workers, chunks of " +
                     std::to_string(spread.ChunkBytes) + (spread.Shared ? "" : ", copied") +
                     (window ? ", lines from the window" : ", through read calls"));
        EXPECT_EQ(Pack(list, c.Lengths, spread, c.MinScore, window), one);
      }
    }
  }
}

// Members whose records fill many blocks, a chunk filling several of one member's blocks, and
// chunks that begin with the word the chunk before ended with.
TEST_F(SetWorkers, BlocksFilledAcrossAndWithinChunksAreWrittenAsByOneWorker) {
  std::mt19937 random(29);
  std::string list;
  for (int round = 0; round < 3; ++round) {
    for (const size_t length : {3, 6, 7}) list += ManyWords(random, 12000, length);
    // Runs of one word, long enough to span a chunk.
    for (int i = 0; i < 2000; ++i) list += "repeat\r\n";
  }
  const std::vector<int16_t> lengths = {3, 6, 7};
  const Outcome one = Pack(list, lengths, {}, std::nullopt, true, {}, 16 * 1024);
  ASSERT_EQ(one.ExitCode, 0);
  ASSERT_GT(one.Writes, 10);
  for (const Spread& spread : {Spread{3, 3000, true}, Spread{4, 64 * 1024, false}, Spread{6, 300 * 1024, true}}) {
    SCOPED_TRACE(std::to_string(spread.ChunkBytes) + " bytes a chunk");
    EXPECT_EQ(Pack(list, lengths, spread, std::nullopt, true, {}, 16 * 1024), one);
  }
}

// Every read and write of a list that fills several blocks of every member failed in turn, for
// that call alone and for it and every later one.
TEST_F(SetWorkers, EveryFailureFailsTheRunAndKeepsTheOldSet) {
  std::mt19937 random(31);
  std::string list;
  for (const size_t length : {4, 5}) list += ManyWords(random, 20000, length);
  list += MixedList(random, 3000, 5, false);
  const std::vector<int16_t> lengths = {4, 5};
  constexpr size_t Reads = 16 * 1024;
  const Outcome clean = Pack(list, lengths, {}, std::nullopt, true, {}, Reads);
  ASSERT_EQ(clean.ExitCode, 0);
  ASSERT_GT(clean.Writes, 3);
  for (const SweptFault& swept : EveryReadAndWriteFailed(clean.Reads, clean.Writes)) {
    const Outcome one = Pack(list, lengths, {}, std::nullopt, true, {swept.Fault}, Reads);
    ASSERT_NE(one.ExitCode, 0);
    for (const Spread& spread : {Spread{3, 3000, true}, Spread{2, 16 * 1024, false}}) {
      SCOPED_TRACE(swept.What + ", " + std::to_string(spread.Workers) + " workers");
      const Outcome spreadRun = Pack(list, lengths, spread, std::nullopt, true, {swept.Fault}, Reads);
      EXPECT_EQ(spreadRun.ExitCode, one.ExitCode);
      EXPECT_EQ(spreadRun.Names, one.Names);
      for (const MemberOutcome& member : spreadRun.Members) EXPECT_EQ(member.Bytes, OldMember);
      if (swept.Fault.Service == HostService::Read) {
        // Reading runs ahead of writing, but a failed read is taken after every block of the
        // lines before it, as one worker takes it.
        Outcome expected = one;
        expected.Reads = spreadRun.Reads;
        EXPECT_EQ(spreadRun, expected);
      } else {
        // The members' writes of a piece of lines come in ascending order: the failed write may
        // be another member's than one worker's, and a screen that names the file it was
        // writing names that one.
        EXPECT_EQ(WithoutMemberNames(spreadRun.Rows), WithoutMemberNames(one.Rows));
      }
    }
  }
}

}  // namespace
