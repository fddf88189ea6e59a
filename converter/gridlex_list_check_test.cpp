// A GRIDLEX file packed as a list, in one process over the in-memory host: the list is read a
// second time only when its first byte is 0Dh and it is a file, and the length found is one the
// whole file keeps the layout of, taken from its own name's digits or from what the run writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "host/command_tail.h"
#include "testing/forwarding_files.h"
#include "testing/memory_files.h"
#include "testing/test_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"

namespace {

// Notes which library operation made each read and move of the position.
struct OperationTrace : ForwardingFiles {
  using ForwardingFiles::ForwardingFiles;
  const DosLibrary* Dos = nullptr;
  std::vector<DosOperation> Reads;
  std::vector<DosOperation> Moves;

  HostAnswer Read(int16_t handle, char* target, uint32_t count) override {
    Reads.push_back(Dos->Running);
    return Inner.Read(handle, target, count);
  }
  HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) override {
    Moves.push_back(Dos->Running);
    return Inner.Seek(handle, offset, origin);
  }
};

// Operations a packing pass never makes: a call of one of them is the list's second read.
bool OfTheCheck(DosOperation operation) {
  return operation == DosOperation::Length || operation == DosOperation::Seek || operation == DosOperation::ReadBytes;
}

// How the list reaches the pass.
enum class Way : uint8_t {
  Window,      // the host's window reaches the passes
  LineReader,  // every line through the line reader's read calls
  Workers,     // over three workers, in chunks of 64 bytes
  Stream,      // a device, read in order
};

struct Case {
  const char* what;
  std::string List;
  std::string Input;   // its name on the disk
  std::string Output;  // the GRIDLEX name, or a set's stem
  int16_t Found;       // the length the check finds
  bool ReadAgain;
  Way How = Way::Window;
  std::vector<int16_t> Lengths = {};
  bool Sort = false;
};

struct CheckedRun {
  int ExitCode = -1;
  int16_t GridlexLength = 0;
  std::vector<DosOperation> Reads;
  std::vector<DosOperation> Moves;
  std::optional<std::string> Output;
};

CheckedRun Pack(const Case& c) {
  auto disk = std::make_shared<MemoryDisk>();
  if (c.How == Way::Stream) {
    disk->PutDevice(c.Input);
    disk->Entries[DiskKey(c.Input)].Node->Bytes = c.List;
  } else {
    disk->Put(c.Input, c.List);
  }
  CommandLine line = BuildCommandTail({c.Input, c.Output});
  if (!c.Lengths.empty()) AddMemberWords(line.Words, UpperIntl(line.Words[1].Dos), c.Lengths);
  CheckedRun run;
  {
    MemoryFiles files(disk, 256);
    OperationTrace trace(files);
    if (c.How == Way::LineReader) trace.HideReadAhead();
    ConversionMachine machine(trace);
    trace.Dos = &machine.Dos;
    machine.Record.Options.Lengths = c.Lengths;
    machine.Record.Options.Sort = c.Sort;
    if (c.How == Way::Workers) {
      machine.Record.Workers = 3;
      machine.Record.ChunkBytes = 64;
    }
    run.ExitCode = MainSequence(machine.Record, line.Tail);
    run.GridlexLength = machine.Record.GridlexLength;
    run.Reads = trace.Reads;
    run.Moves = trace.Moves;
  }
  run.Output = disk->Get(c.Lengths.empty() ? c.Output : MemberName(c.Output, c.Lengths.front()));
  return run;
}

// A GRIDLEX file of many six-letter words, each a whole-word record, far longer than a chunk.
std::string ManyRecords() {
  std::string file;
  for (int i = 0; i < 3000; ++i) {
    const std::string digits = std::to_string(100000 + i);
    file += "\x0D" + std::string(digits.rbegin(), digits.rend());
  }
  return file + "\x0A";
}

TEST(ConvertFilesListCheck, ReadsAListAgainOnlyWhenItOpensAsAGridlexFileAndFindsTheLengthItKeeps) {
  const std::string cut = WorkedFile.substr(0, WorkedFile.size() - 1);
  const std::vector<Case> cases = {
      {"the worked file, its name's length the one written", WorkedFile, "aw4", "junk4", 4, true},
      {"the same through the line reader alone", WorkedFile, "aw4", "junk4", 4, true, Way::LineReader},
      {"its name's length, another one written", WorkedFile, "aw4", "junk5", 4, true},
      {"no digits in its name, its length written", WorkedFile, "gridlex", "out4", 4, true},
      {"neither its name's length nor the one written", WorkedFile, "aw5", "out5", 0, true},
      {"a set that holds its length", WorkedFile, "gridlex", "set", 4, true, Way::Window, {3, 4, 5}},
      {"a set that does not", WorkedFile, "gridlex", "set", 0, true, Way::Window, {5, 6}},
      {"sorted", WorkedFile, "aw4", "s4", 4, true, Way::Window, {}, true},
      {"a sorted set, line by line", WorkedFile, "gridlex", "ss", 4, true, Way::LineReader, {4, 5}, true},
      {"a long file over three workers", ManyRecords(), "many6", "junk6", 6, true, Way::Workers},
      {"a long file into a set over three workers", ManyRecords(), "many", "set", 6, true, Way::Workers, {5, 6}},
      {"one Ctrl-Z after the end byte", WorkedFile + "\x1A", "aw4", "junk4", 4, true},
      {"cut short of its end byte", cut, "aw4", "junk4", 0, true},
      {"a whole-word record one letter short", "\rBAR\rCOAT\n", "aw4", "junk4", 0, true},
      {"a stream, which is not read again", WorkedFile, "dev4", "junk4", 0, false, Way::Stream},
      {"a list that opens with a blank CRLF line", "\r\nbark\r\ncoat\r\n", "list.txt", "w4", 0, true},
      {"a list that opens with a blank LF line", "\nbark\ncoat\n", "list.txt", "w4", 0, false},
      {"the empty word file", "\n", "e4", "junk4", 0, false},
      {"the worked list", WorkedList, "words.txt", "w4", 0, false},
      {"the worked list through the line reader alone", WorkedList, "words.txt", "w4", 0, false, Way::LineReader},
      {"the worked list into a set", WorkedList, "words.txt", "w", 0, false, Way::Window, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CheckedRun run = Pack(c);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.GridlexLength, c.Found);
    bool readAgain = false;
    for (const DosOperation operation : run.Reads) readAgain = readAgain || operation == DosOperation::ReadBytes;
    EXPECT_EQ(readAgain, c.ReadAgain);
    // A list whose first byte is not 0Dh costs not one call more than the pass makes.
    if (c.List.front() != '\x0D') {
      for (const std::vector<DosOperation>* calls : {&run.Reads, &run.Moves}) {
        for (const DosOperation operation : *calls) EXPECT_FALSE(OfTheCheck(operation));
      }
    }
  }
  // The bytes written are the pass's: the worked file's two lines of four letters.
  EXPECT_EQ(Pack(cases.front()).Output, std::string("\x0D"
                                                    "BARK\x0D"
                                                    "COAT\x0A"));
}

}  // namespace
