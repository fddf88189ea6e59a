// Files past 2 GiB over the machine's own files, on every host: lengths and positions are
// 64-bit all the way from the host's calls to the unpacking pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "host/default_host.h"
#include "host/scratch_folder.h"
#include "testing/test_files.h"
#include "wordlist/conversion_machine.h"
#include "wordlist/unpack_word_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t TwoGiB = int64_t{1} << 31;

// A file of zeros (a hole that takes no disk where the file system has holes) past 2 GiB,
// with the worked example's records at its end: every zero separates records, and only the
// words at the end come out.
void MakeSparseFile(const fs::path& path, int64_t zeros) {
  { std::ofstream(path, std::ios::binary); }
  fs::resize_file(path, static_cast<uintmax_t>(zeros));
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(zeros);
  file.write(WorkedFile.data(), static_cast<std::streamsize>(WorkedFile.size()));
  file.close();
  ASSERT_FALSE(file.fail());
  ASSERT_EQ(static_cast<int64_t>(fs::file_size(path)), zeros + static_cast<int64_t>(WorkedFile.size()));
}

// The name as the converter holds it: folders separated by backslashes.
std::string DosName(const fs::path& path) {
  std::string name = path.string();
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

// The unpacking pass over the machine's files, begun a few bytes before 2 GiB as if the bytes
// before them had been read: lengths and positions past 2 GiB stay whole, so the pass reads
// on to the end instead of taking the length for a negative number and reading nothing.
TEST(LargeFiles, TheUnpackingPassReadsOnPastTwoGiB) {
  const ScratchFolder scratch{"large"};
  const fs::path input = scratch.Path / "large4";
  const fs::path output = scratch.Path / "large.txt";
  MakeSparseFile(input, TwoGiB);

  const std::unique_ptr<HostFiles> files = MakeHostFiles({});
  ConversionMachine machine(*files);
  DosLibrary& dos = machine.Dos;
  Conversion& conversion = machine.Record;
  conversion.ConvertMode = ConvertDirection::Unpack;
  conversion.InputName = DosName(input);
  conversion.OutputName = DosName(output);
  conversion.WordLength = 4;

  DosOpen(dos, conversion.InputName, conversion.InputHandle, DosAccess::ReadOnly);
  ASSERT_EQ(DosFailed(dos), 0);
  conversion.InputLength = DosLength(dos, conversion.InputHandle);
  EXPECT_EQ(conversion.InputLength, TwoGiB + static_cast<int64_t>(WorkedFile.size()));
  conversion.ReadPosition = TwoGiB - 3;
  DosSeek(dos, conversion.InputHandle, conversion.ReadPosition);
  ASSERT_EQ(DosFailed(dos), 0);
  conversion.CurrentFileName = conversion.OutputName;
  DosCreate(dos, conversion.OutputName);
  DosOpen(dos, conversion.OutputName, conversion.OutputHandle);
  ASSERT_EQ(DosFailed(dos), 0);
  UnpackWordFile(conversion);
  EXPECT_EQ(conversion.ErrorNumber, 0);
  EXPECT_EQ(conversion.ReadPosition, conversion.InputLength);
  // Three zeros, the worked example's nine cycles, and the one that meets the end.
  EXPECT_EQ(conversion.ProgressCount, 3 + 9 + 1);
  DosClose(dos, conversion.InputHandle);
  DosClose(dos, conversion.OutputHandle);
  EXPECT_EQ(DosFailed(dos), 0);
  DosCommit(dos, true);
  EXPECT_EQ(DosFailed(dos), 0);
  EXPECT_EQ(ReadIfFile(output), WorkedWords);
}

}  // namespace
