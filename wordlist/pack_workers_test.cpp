// Packing on several workers must be packing on one, for one GRIDLEX file and for a set alike:
// one file is a set of one. For lists of every kind of line and of many lengths, cut into
// chunks of a few dozen bytes so that every kind falls on and across their edges, every
// output's bytes and counts, the counter, the last word and the number are those of one
// worker, and after a run that succeeded so are the lines dropped and the lines not in UTF-8;
// so is every failure of a read or a write (the same call struck, counted per service). The
// pass runs here on the outputs the driver would have created and opened, and its outputs are
// closed and committed after it as the driver's closing step does.
// The driver's part for a set (old members kept after a failure, files left): converter/program_sets_test, fault sweep.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "host/host_video.h"
#include "testing/faulty_files.h"
#include "testing/memory_files.h"
#include "testing/pipeline_cases.h"
#include "wordlist/conversion.h"
#include "wordlist/conversion_machine.h"
#include "wordlist/pack_front_coded.h"
#include "wordlist/packed_outputs.h"

namespace {

const std::string ListName = "list.txt";

// Where a list is packed: one GRIDLEX file of Length-letter words, or, with Lengths, a set: the
// stem Name and a member for each length, named by the stem and the length's digits.
struct Target {
  std::string Name;
  int16_t Length = 0;
  std::vector<int16_t> Lengths;
};

Target OneFile(int16_t length) { return {"out" + std::to_string(length), length, {}}; }
Target SetOf(std::vector<int16_t> lengths) { return {"w", 0, std::move(lengths)}; }

struct OutputOutcome {
  std::optional<std::string> Bytes;  // what the run left in it, kept even when it failed
  bool Wrote = false;
  int64_t Kept = 0;
  int64_t Repeated = 0;
  int64_t Written = 0;
  bool operator==(const OutputOutcome&) const = default;
};

struct Outcome {
  int16_t ErrorNumber = -1;
  std::string CurrentFileName;
  std::vector<OutputOutcome> Outputs;  // in the order they are created
  int64_t ProgressCount = 0;
  std::string Counter;  // row 12
  std::string PrevWord;
  int64_t NoWord = 0;
  int64_t Unusable = 0;
  int64_t NoScore = 0;
  int64_t BelowMinimum = 0;
  int64_t NotUtf8 = 0;
  int64_t FirstNotUtf8 = 0;
  int64_t Reads = 0;  // calls of the read service
  int64_t Writes = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "number " << o.ErrorNumber << " at \"" << o.CurrentFileName << "\", count " << o.ProgressCount
      << ", counter \"" << o.Counter << "\", prev \"" << o.PrevWord << "\", " << o.Reads << " reads, " << o.Writes
      << " writes, no word " << o.NoWord << ", unusable " << o.Unusable << ", no score " << o.NoScore << ", below "
      << o.BelowMinimum << ", not UTF-8 " << o.NotUtf8 << " from " << o.FirstNotUtf8;
  for (size_t i = 0; i < o.Outputs.size(); ++i) {
    const OutputOutcome& out = o.Outputs[i];
    *os << "; output " << i << ": " << (out.Bytes ? std::to_string(out.Bytes->size()) + " bytes" : "none")
        << (out.Wrote ? ", wrote" : "") << ", kept " << out.Kept << ", repeated " << out.Repeated << ", counted "
        << out.Written << " bytes";
  }
}

// How a list is packed beside its spread: the options, where the lines come from, the faults.
struct Packing {
  std::optional<int64_t> MinScore{};
  bool Report = false;  // --report
  bool Window = true;   // the lines from the host's window, or through read calls
  std::vector<HostFault> Faults{};
  size_t BufferSize = 1024;  // small reads, so that the lines of a short list fall on many edges of the window
};

class PackWorkers : public ::testing::Test {
 protected:
  Outcome Pack(const std::string& list, const Target& target, const Spread& spread, const Packing& run = {}) {
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put(ListName, list);
    MemoryFiles files(disk, run.BufferSize);
    files.SharesReadAhead = spread.Shared;
    FaultyFiles faulty(files);
    if (!run.Window) faulty.HideReadAhead();
    faulty.Faults = run.Faults;
    faulty.KeepWritten = true;
    ConversionMachine machine(faulty);
    Conversion& conversion = machine.Record;
    DosLibrary& dos = machine.Dos;
    conversion.ConvertMode = ConvertDirection::Pack;
    conversion.InputName = ListName;
    conversion.OutputName = target.Name;
    conversion.Workers = spread.Workers;
    conversion.ChunkBytes = spread.ChunkBytes;
    conversion.Options.MinScore = run.MinScore;
    conversion.Options.Report = run.Report;
    conversion.Options.Lengths = target.Lengths;
    for (const int16_t length : target.Lengths) {
      SetMember& member = conversion.Members.emplace_back();
      member.Name = target.Name + std::to_string(length);
      member.WordLength = length;
    }
    conversion.WordLength = target.Lengths.empty() ? target.Length : conversion.Members.front().WordLength;
    conversion.PrevWord.assign(static_cast<size_t>(conversion.WordLength), ' ');

    // Every output is created and opened before the list is read; a set's members are never
    // written in place.
    conversion.CurrentFileName = ListName;
    DosOpen(dos, ListName, conversion.InputHandle, DosAccess::ReadOnly);
    EXPECT_FALSE(DosFailed(dos)) << "opening the list";
    const std::vector<PackedOutput> outputs = OutputsOf(conversion);
    const InPlace inPlace = target.Lengths.empty() ? InPlace::Allowed : InPlace::Refused;
    for (const PackedOutput& output : outputs) {
      conversion.CurrentFileName = *output.Name;
      DosCreate(dos, *output.Name, inPlace);
      DosOpen(dos, *output.Name, *output.Handle);
      EXPECT_FALSE(DosFailed(dos)) << "creating " << *output.Name;
    }
    PackFrontCoded(conversion);
    // The closing step: the handles closed, and the outputs committed if the pass ran to its
    // end (the fault double keeps them in any case).
    DosClose(dos, conversion.InputHandle);
    bool keep = conversion.ErrorNumber == 0;
    for (const PackedOutput& output : outputs) {
      DosClose(dos, *output.Handle);
      keep = keep && !DosFailed(dos);
    }
    DosCommit(dos, keep);

    Outcome outcome;
    outcome.ErrorNumber = conversion.ErrorNumber;
    outcome.CurrentFileName = conversion.CurrentFileName;
    for (const PackedOutput& output : outputs) {
      OutputOutcome& out = outcome.Outputs.emplace_back();
      out.Bytes = disk->Get(*output.Name);
      out.Wrote = *output.Wrote;
      out.Kept = output.Counted->Kept;
      out.Repeated = output.Counted->Repeated;
      out.Written = output.Counted->Bytes;
    }
    outcome.ProgressCount = conversion.ProgressCount;
    outcome.Counter = RowCharacters(machine.Screen, 12);
    outcome.PrevWord = conversion.PrevWord;
    // What the lines gave is shown only after a run that succeeded (--report and the warnings):
    // the line coder adds up its counts at the end of the list or when the workers take over,
    // so after a failure they depend on whether they did. Without --report the line coder sends
    // to the rules only the lines that may give a word of its length, and counts only those by
    // class, where the set coder on the workers counts every line: the classes are whole, and
    // compared, only with it.
    if (conversion.ErrorNumber == 0) {
      if (run.Report) {
        outcome.NoWord = conversion.Dropped.NoWord;
        outcome.Unusable = conversion.Dropped.Unusable;
        outcome.NoScore = conversion.Dropped.NoScore;
        outcome.BelowMinimum = conversion.Dropped.BelowMinimum;
      }
      outcome.NotUtf8 = conversion.NotUtf8.Count;
      outcome.FirstNotUtf8 = conversion.NotUtf8.First;
    }
    outcome.Reads = faulty.CallsOf(HostService::Read);
    outcome.Writes = faulty.CallsOf(HostService::Write);
    return outcome;
  }

  // Every spread gives the one worker's outcome, with the lines from the host's window and
  // through read calls, with --report and without.
  void ExpectSpreadsGiveOneWorker(const std::string& what, const std::string& list, const Target& target,
                                  std::optional<int64_t> minScore);
};

// A list is spread once it has filled a few chunks: with the largest, a short one never is.
const std::vector<Spread> Spreads = {
    {3, 40, true}, {3, 40, false}, {3, 1, true}, {2, 300, false}, {4, 1500, true}, {3, 256 * 1024, true},
};

std::string SpreadText(const Spread& spread) {
  return std::to_string(spread.Workers) + " workers, chunks of " + std::to_string(spread.ChunkBytes) +
         (spread.Shared ? "" : ", copied");
}

void PackWorkers::ExpectSpreadsGiveOneWorker(const std::string& what, const std::string& list, const Target& target,
                                             std::optional<int64_t> minScore) {
  for (const bool window : {true, false}) {
    for (const bool report : {false, true}) {
      const Packing run = {.MinScore = minScore, .Report = report, .Window = window};
      const Outcome one = Pack(list, target, {}, run);
      for (const Spread& spread : Spreads) {
        SCOPED_TRACE(what + ", " + SpreadText(spread) + (window ? ", lines from the window" : ", through read calls") +
                     (report ? ", --report" : ""));
        EXPECT_EQ(Pack(list, target, spread, run), one);
      }
    }
  }
}

struct ListCase {
  const char* what;
  int16_t Length;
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

std::string ListOf(std::mt19937& random, const ListCase& c) {
  return MixedList(random, c.Bytes, static_cast<size_t>(c.Length), c.ByteOrderMark) + c.Tail;
}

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
    {"one length among words of others", {7}, {6, 7, 8}, 4000, false, std::nullopt, ""},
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

TEST_F(PackWorkers, OneFileSpreadOverWorkersGivesWhatOneWorkerGives) {
  std::mt19937 random(17);
  for (const ListCase& c : ListCases)
    ExpectSpreadsGiveOneWorker(c.what, ListOf(random, c), OneFile(c.Length), c.MinScore);
}

TEST_F(PackWorkers, SetSpreadOverWorkersGivesWhatOneWorkerGives) {
  std::mt19937 random(2026);
  for (const SetCase& c : SetCases) {
    const std::string list =
        (c.ListLengths.empty() ? std::string() : SetList(random, c.ListLengths, c.BytesEach, c.ByteOrderMark)) + c.Tail;
    ExpectSpreadsGiveOneWorker(c.what, list, SetOf(c.Lengths), c.MinScore);
  }
}

// A set of one length (--lengths=7) is its file alone: the same bytes, counts, counter and
// last word, from the same calls, on one worker and on several.
TEST_F(PackWorkers, ASetOfOneLengthPacksAsItsFileAlone) {
  std::mt19937 random(41);
  for (const ListCase& c : ListCases) {
    const std::string list = ListOf(random, c);
    const Target file = {"w" + std::to_string(c.Length), c.Length, {}};
    for (const bool report : {false, true}) {
      const Packing run = {.MinScore = c.MinScore, .Report = report};
      Outcome alone = Pack(list, file, {}, run);
      // A set's failed read names the list it came from; one file's names its output, as its
      // result screen always has.
      if (alone.ErrorNumber != 0) alone.CurrentFileName = ListName;
      for (const Spread& spread : {Spread{}, Spread{3, 40, true}, Spread{2, 300, false}}) {
        SCOPED_TRACE(std::string(c.what) + ", " + SpreadText(spread) + (report ? ", --report" : ""));
        EXPECT_EQ(Pack(list, SetOf({c.Length}), spread, run), alone);
      }
    }
  }
}

// In a window of the usual 64 KiB, lines near the line buffer's limit lie whole among the usual
// ones, and a line too long for it stops the whole lines where one worker stops them: each
// window's lines are then cut one by one, as the one-worker loop takes them.
TEST_F(PackWorkers, LongLinesInAWideWindowAreTakenAsByOneWorker) {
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
    const Packing run = {.BufferSize = 64 * 1024};
    const Outcome one = Pack(text, OneFile(5), {}, run);
    EXPECT_EQ(one.ErrorNumber, tooLong ? 83 : 0);
    for (const Spread& spread : {Spread{3, 40, true}, Spread{3, 4096, false}, Spread{4, 20000, true}}) {
      SCOPED_TRACE(std::string(tooLong ? "a line too long, " : "") + std::to_string(spread.ChunkBytes) +
                   " bytes a chunk");
      EXPECT_EQ(Pack(text, OneFile(5), spread, run), one);
    }
  }
}

// Members whose records fill many blocks, a chunk filling several of one member's blocks, and
// chunks that begin with the word the chunk before ended with.
TEST_F(PackWorkers, BlocksFilledAcrossAndWithinChunksAreWrittenAsByOneWorker) {
  std::mt19937 random(29);
  std::string list;
  for (int round = 0; round < 3; ++round) {
    for (const size_t length : {3, 6, 7}) list += ManyWords(random, 12000, length);
    // Runs of one word, long enough to span a chunk.
    for (int i = 0; i < 2000; ++i) list += "repeat\r\n";
  }
  const Target set = SetOf({3, 6, 7});
  const Packing run = {.Report = true, .BufferSize = 16 * 1024};
  const Outcome one = Pack(list, set, {}, run);
  ASSERT_EQ(one.ErrorNumber, 0);
  ASSERT_GT(one.Writes, 10);
  for (const Spread& spread : {Spread{3, 3000, true}, Spread{4, 64 * 1024, false}, Spread{6, 300 * 1024, true}}) {
    SCOPED_TRACE(std::to_string(spread.ChunkBytes) + " bytes a chunk");
    EXPECT_EQ(Pack(list, set, spread, run), one);
  }
}

// Every read and write of a list that fills several blocks of every output failed in turn, for
// that call alone and for it and every later one: the same bytes written before it, the same
// number and file, the same counter.
TEST_F(PackWorkers, EveryFailureIsMetWhereOneWorkerMeetsIt) {
  struct Case {
    const char* What;
    std::string List;
    Target Into;
  };
  std::mt19937 fileRandom(5);
  std::mt19937 setRandom(31);
  std::string setList;
  for (const size_t length : {4, 5}) setList += ManyWords(setRandom, 20000, length);
  setList += MixedList(setRandom, 3000, 5, false);
  const std::vector<Case> cases = {
      {"one file", ManyWords(fileRandom, 30000, 7) + MixedList(fileRandom, 3000, 7, false), OneFile(7)},
      {"a set", setList, SetOf({4, 5})},
  };
  for (const Case& c : cases) {
    for (const bool report : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (report ? ", --report" : ""));
      const Packing clean = {.Report = report, .BufferSize = 16 * 1024};
      const Outcome cleanRun = Pack(c.List, c.Into, {}, clean);
      ASSERT_EQ(cleanRun.ErrorNumber, 0);
      ASSERT_GT(cleanRun.Writes, 3);
      for (const SweptFault& swept : EveryReadAndWriteFailed(cleanRun.Reads, cleanRun.Writes)) {
        Packing run = clean;
        run.Faults = {swept.Fault};
        const Outcome one = Pack(c.List, c.Into, {}, run);
        ASSERT_NE(one.ErrorNumber, 0) << swept.What;
        for (const Spread& spread : {Spread{3, 3000, true}, Spread{2, 16 * 1024, false}}) {
          SCOPED_TRACE(swept.What + ", " + std::to_string(spread.Workers) + " workers");
          const Outcome spreadRun = Pack(c.List, c.Into, spread, run);
          // Reading runs ahead of writing: after a failed write, reads one worker never made.
          Outcome expected = one;
          if (swept.Fault.Service == HostService::Write) expected.Reads = spreadRun.Reads;
          EXPECT_EQ(spreadRun, expected);
        }
      }
    }
  }
}

}  // namespace
