// The handle core over the in-memory machine: the hidden files of a run and their commit, which
// names a create writes in place, and the hold on interrupts while a commit renames.
#include "testing/memory_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "testing/faulty_files.h"

namespace {

bool HasHiddenName(const MemoryDisk& disk) {
  for (const std::string& name : disk.Names()) {
    if (name.find(".lexpak-") != std::string::npos) return true;
  }
  return false;
}

int16_t Created(HostFiles& files, const std::string& name, const std::string& bytes) {
  const HostAnswer created = files.Create(name, AttrArchive, InPlace::Allowed);
  EXPECT_EQ(created.FailureCode, 0) << name;
  const auto handle = static_cast<int16_t>(created.Value);
  EXPECT_EQ(files.Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size())).Value,
            static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  return handle;
}

TEST(MemoryFiles, OutputsTakeTheirNamesTogetherOnlyWhenCommitted) {
  struct Case {
    const char* what;
    bool keep;
    std::vector<std::string> after;
    const char* old;  // what OLD holds afterwards
  };
  const std::vector<Case> cases = {
      {"kept", true, {"NEW", "OLD"}, "new"},
      {"dropped", false, {"OLD"}, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put("OLD", "old");
    MemoryFiles files(disk, 4);
    Created(files, "OLD", "new");
    Created(files, "NEW", "made");
    // Until the commit the names are untouched and the new bytes wait under hidden names.
    EXPECT_EQ(disk->Get("OLD"), "old");
    EXPECT_EQ(disk->Get("NEW"), std::nullopt);
    EXPECT_TRUE(HasHiddenName(*disk));
    EXPECT_EQ(files.Commit(c.keep).FailureCode, 0);
    EXPECT_EQ(disk->Names(), c.after);
    EXPECT_EQ(disk->Get("OLD"), c.old);
  }
}

TEST(MemoryFiles, AnOutputOpenedAgainBeforeTheCommitIsTheHiddenFile) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("OUT", "old bytes");
  MemoryFiles files(disk);
  Created(files, "OUT", "new");
  const HostAnswer opened = files.Open("out", HostAccess::ReadWrite);
  ASSERT_EQ(opened.FailureCode, 0);
  const auto handle = static_cast<int16_t>(opened.Value);
  EXPECT_EQ(files.Seek(handle, 0, SeekFromEnd).Value, 3);
  EXPECT_EQ(files.Write(handle, "er", 2).Value, 2);
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  EXPECT_EQ(disk->Get("OUT"), "old bytes");
  EXPECT_EQ(files.Commit(true).FailureCode, 0);
  EXPECT_EQ(disk->Get("OUT"), "newer");
}

// WritesInPlace answers what a create of the name then does for the names that are written
// where they are whatever the folder takes; an old file in a folder that takes no new file is
// found by the create itself, which writes it in place only when allowed to.
TEST(MemoryFiles, WritesInPlaceSaysWhatACreateWillDo) {
  struct Case {
    const char* what;
    std::string name;
    int64_t asked;  // what WritesInPlace answers
    bool inPlace;   // what the create then does
  };
  const std::vector<Case> cases = {
      {"a new file", "NEW", 0, false},
      {"an old file", "OLD", 0, false},
      {"standard output", "-", 1, true},
      {"a device", "PRN", 1, true},
      {"the file standard output writes", "LOG", 1, true},
      {"an old file in a folder that takes no new file", "FULL\\OLD", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put("OLD", "old");
    disk->Put("FULL\\OLD", "old");
    disk->FullFolders.insert("FULL\\");
    disk->PutDevice("PRN");
    disk->MakeStandardOutput("LOG");
    MemoryFiles files(disk);
    const std::vector<std::string> before = disk->Names();
    EXPECT_EQ(files.WritesInPlace(c.name).Value, c.asked);
    EXPECT_EQ(disk->Names(), before);  // the question leaves nothing behind
    const HostAnswer created = files.Create(c.name, AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    EXPECT_EQ(HasHiddenName(*disk), !c.inPlace);
    files.Close(static_cast<int16_t>(created.Value));
  }
  // Names a create refuses are not written in place either.
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("RO", "old", true);
  disk->Put("FULL\\OLD", "old");
  disk->FullFolders.insert("FULL\\");
  MemoryFiles files(disk);
  EXPECT_EQ(files.WritesInPlace("RO").Value, 0);
  EXPECT_EQ(files.Create("RO", AttrArchive, InPlace::Allowed).FailureCode, AccessDeniedCode);
  EXPECT_EQ(files.WritesInPlace("FULL\\NEW").Value, 0);
  EXPECT_EQ(files.Create("FULL\\NEW", AttrArchive, InPlace::Allowed).FailureCode, AccessDeniedCode);
  EXPECT_EQ(static_cast<PlainCause>(files.FailureCause().Value), PlainCause::PermissionDenied);
  // A member of a set is never written in place: its old bytes stay.
  EXPECT_EQ(files.Create("FULL\\OLD", AttrArchive, InPlace::Refused).FailureCode, AccessDeniedCode);
  EXPECT_EQ(static_cast<PlainCause>(files.FailureCause().Value), PlainCause::PermissionDenied);
  EXPECT_EQ(files.Create("-", AttrArchive, InPlace::Refused).FailureCode, AccessDeniedCode);
  EXPECT_EQ(disk->Get("FULL\\OLD"), "old");
}

TEST(MemoryFiles, StandardOutputIsDashOrTheFileItWrites) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->MakeStandardOutput("LOG");
  disk->Put("OTHER", "");
  MemoryFiles files(disk);
  EXPECT_EQ(files.IsStandardOutput("-").Value, 1);
  EXPECT_EQ(files.IsStandardOutput("log").Value, 1);
  EXPECT_EQ(files.IsStandardOutput("OTHER").Value, 0);
  EXPECT_EQ(files.IsStandardOutput("NEW").Value, 0);
}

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
