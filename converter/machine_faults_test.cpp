// Faults a user's machine meets while the run goes on, below the DOS services: a temporary
// file that cannot be made (inodes or space run out, an I/O error, no handle left), a rename
// of a set's commit that fails midway, threads the system will not start, and memory that runs
// out where no step looks for it. Whatever strikes, every old output stays as it was unless the
// run succeeds, nothing is left beside it, and the line on standard error gives the cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converter/diagnostics.h"
#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "host/command_tail.h"
#include "host/thread_start.h"
#include "testing/forwarding_files.h"
#include "testing/memory_files.h"
#include "testing/pipeline_cases.h"
#include "testing/test_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"

namespace {

MachineAnswer Failing(uint16_t code, HostCause cause) {
  MachineAnswer answer;
  answer.Answer.FailureCode = code;
  answer.Cause = cause;
  return answer;
}

MachineAnswer DeviceFailing(int16_t deviceError, HostCause cause) {
  MachineAnswer answer;
  answer.Answer.DeviceError = deviceError;
  answer.Cause = cause;
  return answer;
}

// How the machine answers a temporary file's create, as each system error becomes it.
struct CreateError {
  const char* what;
  MachineAnswer answer;
  int exitCode;       // what the run ends with
  const char* cause;  // the line's words
};

const std::vector<CreateError>& CreateErrors() {
  static const std::vector<CreateError> errors = {
      {"no space left (inodes run out)", Failing(AccessDeniedCode, HostCause::NoSpace), 75, "no space left on device"},
      {"the user's quota used up", Failing(AccessDeniedCode, HostCause::QuotaExceeded), 75, "disk quota exceeded"},
      {"an I/O error", DeviceFailing(12, HostCause::InputOutput), 57, "input/output error"},
      {"too many open files", Failing(NoHandleLeftCode, HostCause::TooManyOpenFiles), 78, "too many open files"},
      {"a name too long for the folder", Failing(BadNameCode, HostCause::NameTooLong), 64, "file name too long"},
  };
  return errors;
}

struct PackRun {
  int ExitCode = -1;
  std::string Line;  // what standard error would get after the screen
  std::vector<std::string> Names;
  std::vector<std::optional<std::string>> Outputs;  // by the names asked for
};

// Packs list (on the disk as list.txt) into output, or into a set of stem output with lengths.
PackRun Pack(const std::shared_ptr<MemoryDisk>& disk, const std::string& output, const std::vector<int16_t>& lengths,
             const std::vector<std::string>& outputs, const Spread& spread = {}, bool sort = false) {
  CommandLine line = BuildCommandTail({"list.txt", output});
  if (!lengths.empty()) AddMemberWords(line.Words, UpperIntl(line.Words[1].Dos), lengths);
  PackRun run;
  {
    MemoryFiles files(disk, 1024);
    ConversionMachine machine(files);
    machine.Record.Options.Lengths = lengths;
    machine.Record.Options.Sort = sort;
    machine.Record.Workers = spread.Workers;
    machine.Record.ChunkBytes = spread.ChunkBytes;
    run.ExitCode = MainSequence(machine.Record, line.Tail);
    run.Line = FailureLine(machine.Record, line.Words);
  }
  // The commit gives each file the name as DOS spelled it.
  for (const std::string& name : disk->Names()) run.Names.push_back(UpperIntl(name));
  for (const std::string& name : outputs) run.Outputs.push_back(disk->Get(name));
  return run;
}

std::vector<std::optional<std::string>> Olds(const std::vector<std::string>& names) {
  std::vector<std::optional<std::string>> olds;
  for (const std::string& name : names) olds.emplace_back("old " + name);
  return olds;
}

std::shared_ptr<MemoryDisk> DiskWith(const std::string& list, const std::vector<std::string>& olds) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("list.txt", list);
  for (const std::string& name : olds) disk->Put(name, "old " + name);
  return disk;
}

// One output whose temporary file cannot be made: the run fails with the create's own cause
// and the old output keeps every byte. Only a folder that refuses new entries for good lets it
// be written in place, as documented for one file.
TEST(ConvertFilesCreateFaults, OneOutputIsNeverWrittenInPlaceByAccident) {
  for (const CreateError& error : CreateErrors()) {
    SCOPED_TRACE(error.what);
    const auto disk = DiskWith(WorkedList, {"w4"});
    disk->CreateFault = [&](const std::string&, int64_t) { return std::optional<MachineAnswer>(error.answer); };
    const PackRun run = Pack(disk, "w4", {}, {"w4"});
    EXPECT_EQ(run.ExitCode, error.exitCode);
    EXPECT_EQ(run.Line, std::string("lexpak: w4: ") + error.cause + "\n");
    EXPECT_EQ(run.Outputs, Olds({"w4"}));
    EXPECT_EQ(run.Names, (std::vector<std::string>{"LIST.TXT", "W4"})) << "left in the folder";
  }
  // With no old output, the cause of the create that decided it, not of the open after it.
  const auto fresh = DiskWith(WorkedList, {});
  fresh->FullFolders.insert("");
  const PackRun refused = Pack(fresh, "w4", {}, {"w4"});
  EXPECT_NE(refused.ExitCode, 0);
  EXPECT_EQ(refused.Line, "lexpak: w4: permission denied\n");
  EXPECT_EQ(refused.Names, std::vector<std::string>{"LIST.TXT"});
  // A folder that refuses new entries: the old file is written where it is.
  const auto shut = DiskWith(WorkedList, {"w4"});
  shut->FullFolders.insert("");
  const PackRun inPlace = Pack(shut, "w4", {}, {"w4"});
  EXPECT_EQ(inPlace.ExitCode, 0);
  EXPECT_EQ(inPlace.Outputs, std::vector<std::optional<std::string>>{WorkedFile});
}

// A member of a set is never written in place, whichever member's create fails and however:
// every old member stays, and the line names that member and its cause; a folder that refuses
// new entries is the one cause said as "a set is never written in place".
TEST(ConvertFilesCreateFaults, NoMemberOfASetIsEverWrittenInPlace) {
  const std::vector<std::string> members = {"w3", "w4", "w5"};
  std::vector<CreateError> errors = CreateErrors();
  errors.push_back({"a folder that refuses new entries", Failing(AccessDeniedCode, HostCause::PermissionDenied), 255,
                    "a set is never written in place (a device, a pipe, or an old file in a folder that takes no "
                    "new file)"});
  for (const CreateError& error : errors) {
    for (int64_t failing = 1; failing <= 3; ++failing) {
      SCOPED_TRACE(std::string(error.what) + " at member " + std::to_string(failing));
      const auto disk = DiskWith(WorkedList, members);
      disk->CreateFault = [&](const std::string&, int64_t call) {
        return call == failing ? std::optional<MachineAnswer>(error.answer) : std::nullopt;
      };
      const PackRun run = Pack(disk, "w", {3, 4, 5}, members);
      EXPECT_EQ(run.ExitCode, error.exitCode);
      EXPECT_EQ(run.Line, "lexpak: " + members[static_cast<size_t>(failing - 1)] + ": " + error.cause + "\n");
      EXPECT_EQ(run.Outputs, Olds(members));
      EXPECT_EQ(run.Names, (std::vector<std::string>{"LIST.TXT", "W3", "W4", "W5"})) << "left in the folder";
    }
  }
}

// The renames of a commit run one after another: when the k-th fails, by an I/O error or a full
// disk, the members before it are new, it and those after it keep their old contents, and the
// lines say which.
TEST(ConvertFilesRenameFaults, AMidwayRenameNamesItsMemberAndWhatIsNewAndOld) {
  const std::vector<std::string> members = {"w3", "w4", "w5", "w6"};
  const auto cleanDisk = DiskWith(WorkedList + "BEE\r\nCRANE\r\nSPIDER\r\n", {});
  const PackRun clean = Pack(cleanDisk, "w", {3, 4, 5, 6}, members);
  ASSERT_EQ(clean.ExitCode, 0);
  struct RenameError {
    const char* what;
    MachineAnswer answer;
    const char* cause;
  };
  const std::vector<RenameError> errors = {
      {"an I/O error", DeviceFailing(12, HostCause::InputOutput), "input/output error"},
      {"no space left", Failing(ShortWriteCode, HostCause::NoSpace), "no space left on device"},
  };
  for (const RenameError& error : errors) {
    for (size_t failing = 0; failing < members.size(); ++failing) {
      SCOPED_TRACE(std::string(error.what) + " at the rename of " + members[failing]);
      const auto disk = DiskWith(WorkedList + "BEE\r\nCRANE\r\nSPIDER\r\n", members);
      disk->RenameFault = [&](const std::string&, int64_t call) {
        return call == static_cast<int64_t>(failing + 1) ? std::optional<MachineAnswer>(error.answer) : std::nullopt;
      };
      const PackRun run = Pack(disk, "w", {3, 4, 5, 6}, members);
      EXPECT_NE(run.ExitCode, 0);
      std::string expected = "lexpak: " + members[failing] + ": " + error.cause + "\n";
      if (failing > 0) {
        std::string fresh;
        std::string old;
        for (size_t i = 0; i < members.size(); ++i) {
          std::string& list = i < failing ? fresh : old;
          list += (list.empty() ? "" : ", ") + members[i];
        }
        expected += "lexpak: " + fresh + (failing == 1 ? " is new; " : " are new; ") + old +
                    (members.size() - failing == 1 ? " keeps its old contents\n" : " keep their old contents\n");
      }
      EXPECT_EQ(run.Line, expected);
      for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(run.Outputs[i], i < failing ? clean.Outputs[i] : "old " + members[i]) << members[i];
      }
      EXPECT_EQ(run.Names, (std::vector<std::string>{"LIST.TXT", "W3", "W4", "W5", "W6"})) << "left in the folder";
    }
  }
}

// Threads only speed the work up: whichever start the system refuses, and when it refuses them
// all, a pass goes on with the threads it has and writes the same bytes with the same ending.
TEST(ConvertFilesThreadRefusals, ARefusedThreadChangesNothingButTheSpeed) {
  std::mt19937 random(33);
  const std::string list = ManyWords(random, 30000, 6) + MixedList(random, 20000, 5, false);
  struct Shape {
    const char* what;
    std::string output;
    std::vector<int16_t> lengths;
    std::vector<std::string> outputs;
    bool sort;
  };
  const std::vector<Shape> shapes = {
      {"one file", "w6", {}, {"w6"}, false},
      {"a set", "w", {5, 6, 7}, {"w5", "w6", "w7"}, false},
      {"a set, sorted", "w", {5, 6}, {"w5", "w6"}, true},
  };
  const Spread spread{4, 4096};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const PackRun clean =
        Pack(DiskWith(list, shape.outputs), shape.output, shape.lengths, shape.outputs, spread, shape.sort);
    ASSERT_EQ(clean.ExitCode, 0);
    for (int64_t refused = 0; refused <= 4; ++refused) {
      SCOPED_TRACE(refused == 0 ? std::string("every start refused") : "start " + std::to_string(refused) + " refused");
      RefuseThreadStarts([refused](int64_t start) { return refused == 0 || start == refused; });
      const PackRun run =
          Pack(DiskWith(list, shape.outputs), shape.output, shape.lengths, shape.outputs, spread, shape.sort);
      RefuseThreadStarts({});
      EXPECT_EQ(run.ExitCode, 0);
      EXPECT_EQ(run.Outputs, clean.Outputs);
      EXPECT_EQ(run.Names, clean.Names);
    }
  }
}

// A host that runs out of memory at its k-th write, as a buffer that cannot grow does.
struct MemoryRunsOut : ForwardingFiles {
  MemoryRunsOut(HostFiles& inner, int64_t at) : ForwardingFiles(inner), At(at) {}
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override {
    if (++Writes == At) throw std::bad_alloc();
    return ForwardingFiles::Write(handle, data, count);
  }
  int64_t At;
  int64_t Writes = 0;
};

// Memory that runs out where no step looks for it ends as DOS's "insufficient memory", 127,
// with its line, every old output kept and no temporary file left.
TEST(ConvertFilesMemoryFaults, MemoryRunOutAnywhereEndsWith127AndKeepsEveryOldFile) {
  for (const bool set : {false, true}) {
    SCOPED_TRACE(set ? "a set" : "one file");
    const std::vector<std::string> outputs =
        set ? std::vector<std::string>{"w3", "w4"} : std::vector<std::string>{"w4"};
    const auto disk = DiskWith(WorkedList, outputs);
    CommandLine line = BuildCommandTail({"list.txt", set ? "w" : "w4"});
    if (set) AddMemberWords(line.Words, "W", {3, 4});
    int exitCode = -1;
    std::string failure;
    {
      MemoryFiles files(disk, 1024);
      MemoryRunsOut host(files, 1);
      ConversionMachine machine(host);
      if (set) machine.Record.Options.Lengths = {3, 4};
      exitCode = MainSequence(machine.Record, line.Tail);
      failure = FailureLine(machine.Record, line.Words);
    }
    EXPECT_EQ(exitCode, 127);
    // The member being written when it ran out.
    EXPECT_TRUE(failure.starts_with("lexpak: w") && failure.ends_with(": out of memory\n")) << failure;
    for (const std::string& name : outputs) EXPECT_EQ(disk->Get(name), "old " + name);
    std::vector<std::string> names = {"list.txt"};
    names.insert(names.end(), outputs.begin(), outputs.end());
    EXPECT_EQ(disk->Names(), names) << "left in the folder";
  }
}

}  // namespace
