// The promises that every machine's files keep alike through HostFiles, as one table of cases
// that each machine's test program runs over its own files, the way LevelDB's env_test runs
// over every Env: the POSIX and Windows hosts over a scratch folder, the in-memory host over a
// disk of its own. What only one machine does (its error tables, links, pipes, signals, device
// names, wide names) stays in that machine's own test file.
//
// A machine's test program gives a FilesPlace (how to make its host and set the scene a case
// needs) and instantiates the suite:
//
//   INSTANTIATE_TEST_SUITE_P(Posix, FilesConformance,
//                            testing::Combine(testing::Values(&MakePosixPlace), testing::ValuesIn(FilesPromises())),
//                            FilesPromiseName);
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/handle_files.h"

// One machine's files for one case: a fresh scratch folder or memory disk, gone with the record.
// Leaves are relative to it, with "\" between folders.
// What a service answers, as a platform's own tests check it too.
struct Expected {
  uint16_t FailureCode;
  int16_t DeviceError;
};
void ExpectAnswer(const HostAnswer& answer, Expected expected, const std::string& what);

struct FilesPlace {
  virtual ~FilesPlace() = default;

  // A host over this place's files.
  virtual std::unique_ptr<HandleFiles> Host(size_t bufferSize = DefaultFileBufferSize) = 0;
  // The DOS name the host is given for a leaf.
  virtual std::string Name(const std::string& leaf) = 0;
  // Writes the file's bytes from outside the host; an old file is rewritten, as an editor
  // that saves over it would, not replaced by another.
  virtual void Put(const std::string& leaf, const std::string& bytes) = 0;
  // The file's bytes as seen from outside the host; nothing when it is not there.
  virtual std::optional<std::string> Get(const std::string& leaf) = 0;
  // The entries of a folder ("" for the place itself), sorted.
  virtual std::vector<std::string> Names(const std::string& folder = "") = 0;
  virtual void MakeReadOnly(const std::string& leaf) = 0;
  // Makes an empty folder (where folders are no entries of their own, there is nothing to make).
  virtual void MakeFolder(const std::string& leaf) = 0;
  // Empties the place, for the next row of a case's table.
  virtual void Clear() = 0;

  // What the machine can be made to show; each is false where it cannot, and the cases or rows
  // that need it are skipped with the reason in Why.
  // Makes the folder refuse new entries for want of permission.
  virtual bool RefuseNewFiles(const std::string& folder) = 0;
  // Makes standard output write the file, until RestoreStandardOutput.
  virtual bool SendStandardOutputTo(const std::string& leaf) = 0;
  virtual void RestoreStandardOutput() = 0;

  // A name that is a device here: written where it is, read in order, never renamed over.
  std::string DeviceName;
  // Whether a folder is an entry that can be missing, found and refused to an open.
  bool FoldersAreEntries = true;
  // Whether an output named in another case is the same file.
  bool NamesIgnoreCase = false;
  // Whether a name part of 300 characters is too long for the file system.
  bool LimitsNameParts = true;
  // Whether a file may hold 3 GiB that were never written, as a sparse file does.
  bool HoldsSparseFiles = true;
  // Why each capability above is missing, by the field or method's name.
  std::map<std::string, std::string> Why;
  // Promises this machine does not keep, by the case's what, with the reason: the case is
  // skipped here with that reason rather than weakened everywhere.
  std::map<std::string, std::string> Unkept;
};

using FilesPlaceMaker = std::unique_ptr<FilesPlace> (*)();

struct FilesPromise {
  const char* what;
  void (*Check)(FilesPlace& place);
};

// The table of cases, the same for every machine.
const std::vector<FilesPromise>& FilesPromises();

void PrintTo(const FilesPromise& promise, std::ostream* out);

class FilesConformance : public testing::TestWithParam<std::tuple<FilesPlaceMaker, FilesPromise>> {};

// The case's what in capitalised words, as the test's name.
std::string FilesPromiseName(const testing::TestParamInfo<FilesConformance::ParamType>& info);
