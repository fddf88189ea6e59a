// Every host call of a whole conversion failed in turn. For each fixture, with no old output
// and over an old one, and with the host's read-ahead window passed on to the library (the
// path the program runs) and hidden from it (every line read through the host's read calls), a clean run counts the
// calls that reach the machine's files; then, for every k, a fresh run fails the k-th call
// once with a failure code and once with a device error (and a write also with a short
// count), each once for that call alone and once for it and every later call of its service. Whatever fails, the run
// must end on the result screen with the number that fault gives and exit with it, leave the input as it was, leave the
// old output byte for byte (or no output when there was none), and leave nothing else in the folder. Where the program
// ignores a call's answer, the run must succeed as the clean one did. The whole sweep runs once more with the work
// spread over three workers in chunks of a few lines or records, each fault then struck at the same call of its
// service.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "host/command_tail.h"
#include "host/default_host.h"
#include "host/host_video.h"
#include "host/scratch_folder.h"
#include "testing/faulty_files.h"
#include "testing/forwarding_files.h"
#include "testing/test_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"

namespace fs = std::filesystem;

namespace {

// One call that reached the files, with the library operation it belongs to.
struct HostCall {
  HostService Service;
  uint32_t Count;     // bytes asked for by a read or a write
  DosOperation Kind;  // the library operation that made the call
};

// Passes every call and the window on and writes down the ones a fault could strike, in order,
// each with the library operation that was running.
struct TracingFiles : ForwardingFiles {
  using ForwardingFiles::ForwardingFiles;
  const DosLibrary* Dos = nullptr;
  std::vector<HostCall> Calls;

  HostAnswer Note(HostService service, HostAnswer answer, uint32_t count = 0) {
    Calls.push_back({service, count, Dos != nullptr ? Dos->Running : DosOperation::None});
    return answer;
  }
  HostAnswer FindFirst(const std::string& name, uint16_t mask) override {
    return Note(HostService::FindFirst, Inner.FindFirst(name, mask));
  }
  HostAnswer Open(const std::string& name, HostAccess access) override {
    return Note(HostService::Open, Inner.Open(name, access));
  }
  HostAnswer Create(const std::string& name, uint16_t attributes, InPlace inPlace) override {
    return Note(HostService::Create, Inner.Create(name, attributes, inPlace));
  }
  HostAnswer Close(int16_t handle) override { return Note(HostService::Close, Inner.Close(handle)); }
  HostAnswer Read(int16_t handle, char* target, uint32_t count) override {
    return Note(HostService::Read, Inner.Read(handle, target, count), count);
  }
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override {
    return Note(HostService::Write, Inner.Write(handle, data, count), count);
  }
  HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) override {
    return Note(HostService::Seek, Inner.Seek(handle, offset, origin));
  }
  HostAnswer GetAttributes(const std::string& name) override {
    return Note(HostService::GetAttributes, Inner.GetAttributes(name));
  }
  HostAnswer SameFile(int16_t handle, const std::string& name) override {
    return Note(HostService::SameFile, Inner.SameFile(handle, name));
  }
  HostAnswer Commit(bool keep) override { return Note(HostService::Commit, Inner.Commit(keep)); }
};

// A fault and the number the error tables give for it.
struct Injected {
  const char* What;
  uint16_t FailureCode = 0;
  int16_t DeviceError = -1;
  int64_t ShortCount = -1;
  int16_t Number = 0;
};

// For each service, a failure code and a device error that fit it.
std::vector<Injected> FaultsFor(HostService service) {
  switch (service) {
    case HostService::FindFirst:
      // "File not found" is the answer the test asks for, not a failure: the driver's own 53.
      return {{"path not found", 3, -1, -1, 76}, {"file not found", 2, -1, -1, 53}, {"drive not ready", 0, 2, -1, 71}};
    case HostService::Open:
      return {{"access denied", 5, -1, -1, 75}, {"drive not ready", 0, 2, -1, 71}};
    case HostService::Create:
      return {{"access denied", 5, -1, -1, 75}, {"write-protected", 0, 0, -1, 70}};
    case HostService::SameFile:
      return {{"invalid handle", 6, -1, -1, 52}, {"drive not ready", 0, 2, -1, 71}};
    case HostService::Read:
      return {{"invalid handle", 6, -1, -1, 52}, {"read fault", 0, 11, -1, 57}};
    case HostService::Write:
      return {{"access denied", 5, -1, -1, 75}, {"write fault", 0, 10, -1, 25}, {"one byte stored", 0, -1, 1, 61}};
    case HostService::Seek:
      return {{"invalid handle", 6, -1, -1, 52}, {"seek error", 0, 6, -1, 57}};
    case HostService::Close:
      return {{"invalid handle", 6, -1, -1, 52}, {"write fault", 0, 10, -1, 25}};
    case HostService::Commit:
      return {{"access denied", 5, -1, -1, 75},
              {"not the same device", 17, -1, -1, 74},
              {"general failure", 0, 12, -1, 57}};
    default:
      return {};
  }
}

const char* ServiceName(HostService service) {
  static const char* const names[] = {
      "find first",     "open",      "create", "close",          "read",    "write",           "seek",
      "get attributes", "same file", "commit", "extended error", "version", "writes in place", "is standard output"};
  return names[static_cast<size_t>(service)];
}

// What a failure of one call of the clean run is to the program.
enum class Role {
  Fails,        // the run ends with the fault's number
  Create,       // the output's create: its number when the old output could be opened instead
  CreateClose,  // the close inside the create: a failure code is ignored, a device error is not
  EndTestMove,  // the move back in the end-of-file probe: the same
  SameFile,     // the test that input and output differ: its number, or ignored
  InputClose,   // ignored
  ListCheck,    // the second read of a list that opens as a GRIDLEX file: ignored
  OutputClose,  // its number after a pass that succeeded, else ignored
  Commit,       // the same
};

// Keyed by the library operation that made the call: the driver closes the input first.
// Packing, only the second read of a list that opens as a GRIDLEX file asks for a length,
// moves the position or reads bytes by count.
Role RoleOf(const std::vector<HostCall>& calls, size_t i, bool packing) {
  const HostCall& call = calls[i];
  switch (call.Kind) {
    case DosOperation::Length:
    case DosOperation::Seek:
    case DosOperation::ReadBytes:
      return packing ? Role::ListCheck : Role::Fails;
    case DosOperation::Commit:
      return Role::Commit;
    case DosOperation::Close: {
      bool closedBefore = false;
      for (size_t j = 0; j < i; ++j) closedBefore = closedBefore || calls[j].Kind == DosOperation::Close;
      return closedBefore ? Role::OutputClose : Role::InputClose;
    }
    case DosOperation::Create:
      return call.Service == HostService::Close ? Role::CreateClose : Role::Create;
    case DosOperation::SameFile:
      return Role::SameFile;
    case DosOperation::AtEnd:
      // The end-of-file probe reads one byte and moves back over it.
      return call.Service == HostService::Seek ? Role::EndTestMove : Role::Fails;
    default:
      return Role::Fails;
  }
}

const std::string OldOutput = "old bytes of an earlier run\r\n";

struct Fixture {
  const char* What;
  std::string InputName;
  std::string InputBytes;
  std::string OutputName;
  std::string Option;  // empty when packing
  int CleanExit;
  std::optional<std::string> CleanOutput;  // nothing: the output stays as it was
  // Too many lines to sweep with every line read through the host's read calls: swept with the
  // window alone, and the clean output is the one those read calls give.
  bool WindowOnly = false;
};

// More lines than one block of records holds, so the whole-line path writes blocks between
// stretches of the bytes read ahead, and the host refills its buffer between them.
std::string ManyLines() {
  std::string list;
  // The digits run backwards, so that next words share no start and each record is long.
  for (int i = 0; i < 30000; ++i) {
    const std::string digits = std::to_string(10000 + i);
    list += "w" + std::string(digits.rbegin(), digits.rend()) + "\r\n";
  }
  return list;
}

// The GRIDLEX file of more words than one write holds, read in more than one block, and the
// list it unpacks into.
std::string ManyRecords(std::string* words = nullptr) {
  std::string file;
  for (int i = 0; i < 12000; ++i) {
    const std::string digits = std::to_string(10000 + i);
    const std::string word = "W" + std::string(digits.rbegin(), digits.rend());
    file += "\x0D" + word;
    if (words != nullptr) *words += word + "\r\n";
  }
  return file + "\x0A";
}

std::string ManyWords() {
  std::string words;
  ManyRecords(&words);
  return words;
}

const std::vector<Fixture> Fixtures = {
    {"packing the worked example", "words.txt", WorkedList, "w4", "", 0, WorkedFile},
    {"unpacking the worked example", "w4", WorkedFile, "out.txt", "/", 0,
     "BARK\r\nBARN\r\nBEAD\r\nBEAM\r\nCOAT\r\nCOAX\r\n"},
    {"packing a line too long for the buffer", "long.txt", "bark\r\n" + std::string(2100, 'x') + "\r\nbarn\r\n", "w4",
     "", 83, std::nullopt},
    {"unpacking with a letter", "w4", WorkedFile, "c.txt", "/c", 0, "COAT\r\nCOAX\r\n"},
    {"packing more than a block of records", "many.txt", ManyLines(), "w6", "", 0, std::nullopt, true},
    {"packing a GRIDLEX file as a list", "aw4", WorkedFile, "junk4", "", 0, "\rBARK\rCOAT\n"},
    {"unpacking more than a block of words", "w6", ManyRecords(), "many.txt", "/", 0, ManyWords()},
};

struct Result {
  int ExitCode = -1;
  std::string Row13;
  std::string Row15;
  std::string Input;
  std::optional<std::string> Output;  // nothing when the file is absent
  std::vector<std::string> Others;    // what else is in the folder
  int64_t FaultsRaised = 0;
  std::vector<HostCall> Calls;
};

// How the passes may spread their work: on one worker, or over several in chunks of a few
// lines or records, so that even a small file is cut and reading runs ahead of writing by
// several chunks.
struct Spread {
  size_t Workers = 1;
  size_t ChunkBytes = 0;  // 0: the program's own
};

class FaultSweep : public ::testing::TestWithParam<Spread> {
 protected:
  // One whole conversion over fresh files, library, screen and conversion record.
  Result Convert(const Fixture& fixture, bool oldOutput, bool window, const std::vector<HostFault>& faults) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    WriteBytes(dir / fixture.InputName, fixture.InputBytes);
    if (oldOutput) WriteBytes(dir / fixture.OutputName, OldOutput);
    std::vector<std::string> arguments = {(dir / fixture.InputName).string(), (dir / fixture.OutputName).string()};
    if (!fixture.Option.empty()) arguments.push_back(fixture.Option);
    const CommandLine line = BuildCommandTail(arguments);

    Result result;
    {
      const std::unique_ptr<HostFiles> machineFiles = MakeHostFiles(line.Words);
      TracingFiles tracing(*machineFiles);
      FaultyFiles faulty(tracing);
      if (!window) faulty.HideReadAhead();
      faulty.Faults = faults;
      ConversionMachine machine(faulty);
      machine.Record.Workers = GetParam().Workers;
      if (GetParam().ChunkBytes != 0) machine.Record.ChunkBytes = GetParam().ChunkBytes;
      tracing.Dos = &machine.Dos;
      result.ExitCode = MainSequence(machine.Record, line.Tail);
      result.Row13 = RowCharacters(machine.Screen, 13);
      result.Row15 = RowCharacters(machine.Screen, 15);
      result.FaultsRaised = faulty.FaultsRaised;
      result.Calls = tracing.Calls;
    }  // the files are closed here, as when the program ends
    result.Input = ReadBytes(dir / fixture.InputName);
    if (fs::exists(dir / fixture.OutputName)) result.Output = ReadBytes(dir / fixture.OutputName);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != fixture.InputName && name != fixture.OutputName) result.Others.push_back(name);
    }
    return result;
  }

  ScratchFolder scratch{"sweep"};
  fs::path dir = scratch.Path;
};

std::string Frame(int number) { return "???  " + std::to_string(number) + "  ???"; }

TEST_P(FaultSweep, EveryFailedCallEndsWithItsNumberAndLeavesTheFilesSound) {
  // Spread over workers, the reads and the writes each keep their order, but not their order
  // among each other: a fault then strikes the call of its service.
  const bool spread = GetParam().Workers > 1;
  for (const Fixture& fixture : Fixtures) {
    for (const bool window : {true, false}) {
      if (!window && fixture.WindowOnly) continue;
      for (const bool oldOutput : {false, true}) {
        SCOPED_TRACE(std::string(fixture.What) + (oldOutput ? ", over an old output" : ", no old output") +
                     (window ? ", lines from the window" : ", every line through read calls") +
                     (spread ? ", on " + std::to_string(GetParam().Workers) + " workers" : ""));
        const std::optional<std::string> untouched = oldOutput ? std::optional<std::string>(OldOutput) : std::nullopt;
        std::optional<std::string> cleanOutput = fixture.CleanOutput ? fixture.CleanOutput : untouched;
        if (fixture.WindowOnly) {
          cleanOutput = Convert(fixture, oldOutput, false, {}).Output;
          ASSERT_TRUE(cleanOutput.has_value());
        }
        const Result clean = Convert(fixture, oldOutput, window, {});
        ASSERT_EQ(clean.ExitCode, fixture.CleanExit);
        ASSERT_EQ(clean.Output, cleanOutput);
        ASSERT_EQ(clean.Others, std::vector<std::string>{});
        ASSERT_GE(clean.Calls.size(), 3u);
        ASSERT_EQ(clean.Calls.back().Service, HostService::Commit);
        ASSERT_EQ(clean.Calls[clean.Calls.size() - 2].Service, HostService::Close);
        ASSERT_EQ(clean.Calls[clean.Calls.size() - 3].Service, HostService::Close);
        size_t create = 0;
        while (create < clean.Calls.size() && clean.Calls[create].Service != HostService::Create) ++create;
        ASSERT_LT(create, clean.Calls.size());

        if (window && fixture.Option.empty()) {
          // The window must reach the library through both doubles: the whole-line path then
          // takes the lines that read calls fetch at a call or more apiece.
          ASSERT_LT(clean.Calls.size(), Convert(fixture, oldOutput, false, {}).Calls.size())
              << "the lines did not come from the window";
        }

        std::array<int64_t, HostServiceCount> ofService{};
        for (size_t i = 0; i < clean.Calls.size(); ++i) {
          const HostCall& call = clean.Calls[i];
          const int64_t serviceCall = ++ofService[static_cast<size_t>(call.Service)];
          const Role role = RoleOf(clean.Calls, i, fixture.Option.empty());
          for (const Injected& fault : FaultsFor(call.Service)) {
            for (const bool persistent : {false, true}) {
              SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(clean.Calls.size()) + ", " +
                           ServiceName(call.Service) + ": " + fault.What + (persistent ? ", and every later one" : ""));
              HostFault hostFault;
              if (persistent || spread) {
                // Counted per service, so that only the calls of the struck service fail from here on.
                hostFault.Service = call.Service;
                hostFault.Call = serviceCall;
                hostFault.Persistent = persistent;
              } else {
                hostFault.Call = static_cast<int64_t>(i + 1);
              }
              hostFault.FailureCode = fault.FailureCode;
              hostFault.DeviceError = fault.DeviceError;
              hostFault.ShortCount = fault.ShortCount;
              const Result run = Convert(fixture, oldOutput, window, {hostFault});
              if (persistent) {
                ASSERT_GE(run.FaultsRaised, 1);
              } else {
                ASSERT_EQ(run.FaultsRaised, 1);
              }

              // A short count that covers the whole write is no fault at all.
              const bool harmless = fault.ShortCount >= 0 && call.Count <= fault.ShortCount;
              int expected = fault.Number;
              // The fault's number or the clean run's outcome. A fault that strikes again where
              // the first strike was ignored may end the run there, or be ignored again.
              bool eitherWay = persistent && run.FaultsRaised > 1;
              bool wholeCleanOutput = false;
              bool outputChecked = true;
              switch (role) {
                case Role::Fails:
                  break;
                case Role::Create:
                  // With no old file the open that follows fails too, and the create's own number
                  // stands; a denial of a name with no directory entry is refined to 67.
                  if (!oldOutput && fault.DeviceError < 0 && fault.FailureCode == 5) expected = 67;
                  break;
                case Role::EndTestMove:
                  // A device error abandons the end-of-file probe, which then answers the end with a failure.
                  // A failure code is not examined, and the byte it did not move back over is
                  // missing from the next line.
                  if (fault.DeviceError < 0) {
                    expected = fixture.CleanExit;
                    outputChecked = false;
                  }
                  break;
                case Role::CreateClose:
                  // A failure code fails the create as a device error does: the new file cannot
                  // be kept.
                  break;
                case Role::SameFile:
                  // This host answers it for every open handle; when it cannot, stopping and going
                  // on are both sound, because the names were already found to differ or not.
                  eitherWay = true;
                  break;
                case Role::InputClose:
                case Role::ListCheck:
                  expected = fixture.CleanExit;
                  wholeCleanOutput = true;
                  break;
                case Role::OutputClose:
                case Role::Commit:
                  if (fixture.CleanExit != 0) expected = fixture.CleanExit;
                  break;
              }
              if (harmless) {
                expected = fixture.CleanExit;
                wholeCleanOutput = true;
              }

              if (eitherWay && run.ExitCode == fixture.CleanExit) {
                expected = fixture.CleanExit;
                wholeCleanOutput = outputChecked;
              } else if (eitherWay) {
                expected = fault.Number;
                wholeCleanOutput = false;
              }
              EXPECT_EQ(run.ExitCode, expected);
              if (expected != 0) {
                EXPECT_EQ(run.Row13, Frame(expected));
              } else {
                EXPECT_EQ(run.Row13, "");
                EXPECT_NE(run.Row15.find("conversion complete..."), std::string::npos) << run.Row15;
              }
              EXPECT_EQ(run.Input, fixture.InputBytes);
              EXPECT_EQ(run.Others, std::vector<std::string>{}) << "left in the folder";
              if (wholeCleanOutput) {
                EXPECT_EQ(run.Output, cleanOutput);
              } else if (expected != 0) {
                EXPECT_EQ(run.Output, untouched) << "a failed run changed the output";
              } else if (outputChecked) {
                EXPECT_EQ(run.Output, cleanOutput);
              }
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OneWorkerOrMore, FaultSweep, ::testing::Values(Spread{}, Spread{3, 64}),
                         [](const ::testing::TestParamInfo<Spread>& info) {
                           return info.param.Workers == 1 ? std::string("OneWorker")
                                                          : std::to_string(info.param.Workers) + "Workers";
                         });

// A set of word files over old files: whatever call fails, either the run ends as the clean one
// did, every member new, or it ends on its result screen with every old file as it was and no
// temporary file left. A failed read or write ends it with that fault's number.
struct SetFixture {
  const char* What;
  std::string List;
  std::vector<int16_t> Lengths;
  bool WindowOnly = false;
};

struct SetResult {
  int ExitCode = -1;
  std::string Row11, Row13, Row15;
  std::string Input;
  std::vector<std::optional<std::string>> Members;
  std::vector<std::string> Others;
  int64_t FaultsRaised = 0;
  std::vector<HostCall> Calls;
};

std::string OldMember(int16_t length) { return "old words of length " + std::to_string(length) + "\r\n"; }

class SetFaultSweep : public ::testing::Test {
 protected:
  SetResult Convert(const SetFixture& fixture, bool window, const std::vector<HostFault>& faults) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    WriteBytes(dir / "list.txt", fixture.List);
    for (const int16_t length : fixture.Lengths) WriteBytes(dir / ("w" + std::to_string(length)), OldMember(length));
    CommandLine line = BuildCommandTail({(dir / "list.txt").string(), (dir / "w").string()});
    AddMemberWords(line.Words, UpperIntl(line.Words[1].Dos), fixture.Lengths);

    SetResult result;
    {
      const std::unique_ptr<HostFiles> machineFiles = MakeHostFiles(line.Words);
      TracingFiles tracing(*machineFiles);
      FaultyFiles faulty(tracing);
      if (!window) faulty.HideReadAhead();
      faulty.Faults = faults;
      ConversionMachine machine(faulty);
      machine.Record.Options.Lengths = fixture.Lengths;
      tracing.Dos = &machine.Dos;
      result.ExitCode = MainSequence(machine.Record, line.Tail);
      result.Row11 = RowCharacters(machine.Screen, 11);
      result.Row13 = RowCharacters(machine.Screen, 13);
      result.Row15 = RowCharacters(machine.Screen, 15);
      result.FaultsRaised = faulty.FaultsRaised;
      result.Calls = tracing.Calls;
    }
    result.Input = ReadBytes(dir / "list.txt");
    std::vector<std::string> known = {"list.txt"};
    for (const int16_t length : fixture.Lengths) {
      const fs::path member = dir / ("w" + std::to_string(length));
      result.Members.push_back(fs::exists(member) ? std::optional<std::string>(ReadBytes(member)) : std::nullopt);
      known.push_back(member.filename().string());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) result.Others.push_back(name);
    }
    return result;
  }

  ScratchFolder scratch{"set-sweep"};
  fs::path dir = scratch.Path;
};

std::string SetList() {
  std::string list = WorkedList;
  for (int i = 0; i < 3000; ++i) {
    const std::string digits = std::to_string(100 + i);
    list += std::string(digits.rbegin(), digits.rend()) + (i % 3 == 0 ? "x" : "") + (i % 5 == 0 ? "yz" : "") + "\r\n";
  }
  return list;
}

TEST_F(SetFaultSweep, EveryFailedCallLeavesEveryOldFileOrEveryNewOne) {
  const std::vector<SetFixture> fixtures = {
      {"the worked example into 3 to 5", WorkedList, {3, 4, 5}},
      {"a longer list into 3 to 6", SetList(), {3, 4, 5, 6}, true},
      {"a GRIDLEX file of 4 into 3 to 5", WorkedFile, {3, 4, 5}},
  };
  for (const SetFixture& fixture : fixtures) {
    for (const bool window : {true, false}) {
      if (!window && fixture.WindowOnly) continue;
      SCOPED_TRACE(std::string(fixture.What) +
                   (window ? ", lines from the window" : ", every line through the line reader"));
      std::vector<std::optional<std::string>> old;
      for (const int16_t length : fixture.Lengths) old.emplace_back(OldMember(length));
      const SetResult clean = Convert(fixture, window, {});
      ASSERT_EQ(clean.ExitCode, 0) << clean.Row11;
      ASSERT_EQ(clean.Others, std::vector<std::string>{});
      ASSERT_NE(clean.Members, old);
      std::array<int64_t, HostServiceCount> ofService{};
      for (size_t i = 0; i < clean.Calls.size(); ++i) {
        const HostCall& call = clean.Calls[i];
        const int64_t serviceCall = ++ofService[static_cast<size_t>(call.Service)];
        for (const Injected& fault : FaultsFor(call.Service)) {
          for (const bool persistent : {false, true}) {
            SCOPED_TRACE("call " + std::to_string(i + 1) + " of " + std::to_string(clean.Calls.size()) + ", " +
                         ServiceName(call.Service) + ": " + fault.What + (persistent ? ", and every later one" : ""));
            HostFault hostFault;
            if (persistent) {
              hostFault.Service = call.Service;
              hostFault.Call = serviceCall;
              hostFault.Persistent = true;
            } else {
              hostFault.Call = static_cast<int64_t>(i + 1);
            }
            hostFault.FailureCode = fault.FailureCode;
            hostFault.DeviceError = fault.DeviceError;
            hostFault.ShortCount = fault.ShortCount;
            const SetResult run = Convert(fixture, window, {hostFault});
            ASSERT_GE(run.FaultsRaised, 1);
            EXPECT_EQ(run.Input, fixture.List);
            EXPECT_EQ(run.Others, std::vector<std::string>{}) << "left in the folder";
            const bool harmless = fault.ShortCount >= 0 && call.Count <= fault.ShortCount;
            // The second read of a list that opens as a GRIDLEX file (its reads by count) only
            // decides a warning.
            const bool readOrWrite = (call.Service == HostService::Write && call.Kind == DosOperation::Write) ||
                                     (call.Service == HostService::Read && call.Kind != DosOperation::Create &&
                                      call.Kind != DosOperation::ReadBytes);
            if (readOrWrite && !harmless) {
              EXPECT_EQ(run.ExitCode, fault.Number);
            }
            // A failed move back in the end-of-file probe is not examined: the byte it did not move back
            // over is missing from the next line, in every member as in one file.
            const bool lostByte = call.Kind == DosOperation::AtEnd && call.Service == HostService::Seek;
            if (run.ExitCode == 0) {
              if (!lostByte) {
                EXPECT_EQ(run.Members, clean.Members);
              }
              EXPECT_NE(run.Row15.find("conversion complete..."), std::string::npos) << run.Row15;
            } else {
              EXPECT_EQ(run.Row13, Frame(run.ExitCode));
              EXPECT_EQ(run.Members, old) << "a failed run changed the set";
            }
          }
        }
      }
    }
  }
}

}  // namespace
