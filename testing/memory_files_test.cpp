// The handle core over the in-memory machine: the promises every machine keeps (the conformance
// suite, host/files_conformance.h), and what only this one shows: a full disk, the doubles that
// wrap it, and the hold on interrupts while a commit renames.
#include "testing/memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/files_conformance.h"
#include "testing/faulty_files.h"

namespace {

// The in-memory machine's files for the conformance suite: a disk of its own.
struct MemoryPlace final : FilesPlace {
  MemoryPlace() {
    DeviceName = "PRN";
    Disk->PutDevice(DeviceName);
    FoldersAreEntries = false;
    NamesIgnoreCase = true;
    LimitsNameParts = false;
    HoldsSparseFiles = false;
    Why["FoldersAreEntries"] = "every folder exists on a memory disk, and none is an entry of its own";
    Why["LimitsNameParts"] = "a memory disk takes a name of any length";
    Why["HoldsSparseFiles"] = "a memory disk holds a file's bytes in one string, 3 GiB of them here";
  }

  std::unique_ptr<HandleFiles> Host(size_t bufferSize) override {
    return std::make_unique<MemoryFiles>(Disk, bufferSize);
  }
  std::string Name(const std::string& leaf) override { return leaf; }
  // Into the old file's own node, so that a handle open on it sees the new bytes.
  void Put(const std::string& leaf, const std::string& bytes) override {
    const auto old = Disk->Entries.find(DiskKey(leaf));
    if (old != Disk->Entries.end()) {
      old->second.Node->Bytes = bytes;
    } else {
      Disk->Put(leaf, bytes);
    }
  }
  std::optional<std::string> Get(const std::string& leaf) override { return Disk->Get(leaf); }
  // The files of the folder: its device stands apart, as /dev/null and NUL do from a scratch folder.
  std::vector<std::string> Names(const std::string& folder) override {
    const std::string prefix = folder.empty() ? std::string() : DiskKey(folder) + "\\";
    std::vector<std::string> names;
    for (const auto& [key, entry] : Disk->Entries) {
      if (key.starts_with(prefix) && key.find('\\', prefix.size()) == std::string::npos && !entry.Node->Device) {
        names.push_back(entry.Name.substr(prefix.size()));
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void MakeReadOnly(const std::string& leaf) override { Disk->Entries.at(DiskKey(leaf)).Node->ReadOnly = true; }
  void MakeFolder(const std::string&) override {}
  void Clear() override {
    Disk->Entries.clear();
    Disk->FullFolders.clear();
    RestoreStandardOutput();
    Disk->PutDevice(DeviceName);
  }
  bool RefuseNewFiles(const std::string& folder) override {
    Disk->FullFolders.insert(DiskKey(folder) + "\\");
    return true;
  }
  bool SendStandardOutputTo(const std::string& leaf) override {
    Disk->MakeStandardOutput(leaf);
    return true;
  }
  // Standard output becomes a device again; the file it wrote stays a file.
  void RestoreStandardOutput() override {
    Disk->StandardOutput = std::make_shared<MemoryNode>();
    Disk->StandardOutput->Device = true;
  }

  std::shared_ptr<MemoryDisk> Disk = std::make_shared<MemoryDisk>();
};

std::unique_ptr<FilesPlace> MakeMemoryPlace() { return std::make_unique<MemoryPlace>(); }

INSTANTIATE_TEST_SUITE_P(Memory, FilesConformance,
                         testing::Combine(testing::Values(&MakeMemoryPlace), testing::ValuesIn(FilesPromises())),
                         FilesPromiseName);

// The wrapper and the fault double pass the two questions on, and count them apart from the
// calls a fault can strike, so that a sweep over every call numbers them as before.
TEST(MemoryFiles, TheDoublesPassTheQuestionsOn) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->PutDevice("PRN");
  MemoryFiles files(disk);
  FaultyFiles faulty(files);
  faulty.Faults = {{HostService::Any, 1, AccessDeniedCode}};
  EXPECT_EQ(faulty.WritesInPlace("PRN").Value, 1);
  EXPECT_EQ(faulty.IsStandardOutput("-").Value, 1);
  EXPECT_EQ(faulty.CallsOf(HostService::WritesInPlace), 1);
  EXPECT_EQ(faulty.CallsOf(HostService::IsStandardOutput), 1);
  EXPECT_EQ(faulty.AllCalls, 0);
  EXPECT_EQ(faulty.Create("NEW", AttrArchive, InPlace::Allowed).FailureCode,
            AccessDeniedCode);  // the first that can fail
}

// A full disk: a write stores what fits, and bytes that wait in the buffer and find no room
// fail the close.
TEST(MemoryFiles, AFullDiskShortensTheWriteOrFailsTheClose) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->Capacity = 5;
  MemoryFiles unbuffered(disk, 0);
  const auto direct = static_cast<int16_t>(unbuffered.Create("A", AttrArchive, InPlace::Allowed).Value);
  EXPECT_EQ(unbuffered.Write(direct, "1234567", 7).Value, 5);
  EXPECT_EQ(unbuffered.Close(direct).FailureCode, 0);
  unbuffered.Commit(false);

  MemoryFiles buffered(disk, 64);
  const auto held = static_cast<int16_t>(buffered.Create("B", AttrArchive, InPlace::Allowed).Value);
  EXPECT_EQ(buffered.Write(held, "1234567", 7).Value, 7);
  EXPECT_EQ(buffered.Close(held).FailureCode, ShortWriteCode);
}

#ifndef _WIN32
int16_t Created(HostFiles& files, const std::string& name, const std::string& bytes) {
  const HostAnswer created = files.Create(name, AttrArchive, InPlace::Allowed);
  EXPECT_EQ(created.FailureCode, 0) << name;
  const auto handle = static_cast<int16_t>(created.Value);
  EXPECT_EQ(files.Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size())).Value,
            static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  return handle;
}

// Runs body in a child and returns how it ended, with what it wrote down the pipe.
template <typename Body>
std::pair<int, std::string> InChild(Body body) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    body(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  std::string marks;
  char buffer[64];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) marks.append(buffer, static_cast<size_t>(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {status, marks};
}

void Mark(int fd, const char* text) {
  if (write(fd, text, std::char_traits<char>::length(text)) < 0) {
  }
}

// Ctrl-C, SIGTERM or SIGHUP after the first rename: the commit goes on to the last, and the run
// then ends as the success it is, even when interrupted once more.
TEST(MemoryFiles, InterruptsAfterTheFirstRenameAreHeldAndTheRunSucceeds) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const auto [status, marks] = InChild([signalNumber](int fd) {
      auto disk = std::make_shared<MemoryDisk>();
      MemoryFiles files(disk);
      for (const char* name : {"A", "B", "C"}) Created(files, name, name);
      int renames = 0;
      disk->AfterRename = [&](const std::string&) {
        if (++renames == 1) raise(signalNumber);
      };
      if (files.Commit(true).FailureCode == 0 && disk->Names() == std::vector<std::string>{"A", "B", "C"}) {
        Mark(fd, "committed ");
      }
      raise(signalNumber);
      Mark(fd, "ended");
    });
    EXPECT_EQ(marks, "committed ended") << signalNumber;
    ASSERT_TRUE(WIFEXITED(status)) << signalNumber;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A new set of outputs ends the hold: an interrupt then ends the program by the signal again.
TEST(MemoryFiles, TheNextSetOfOutputsCanBeInterruptedAgain) {
  const auto [status, marks] = InChild([](int fd) {
    auto disk = std::make_shared<MemoryDisk>();
    MemoryFiles files(disk);
    Created(files, "A", "a");
    files.Commit(true);
    Created(files, "B", "b");
    Mark(fd, "created");
    raise(SIGTERM);
    Mark(fd, " survived");
  });
  EXPECT_EQ(marks, "created");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
#endif

}  // namespace
