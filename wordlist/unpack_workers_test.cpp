// Unpacking with its work spread over workers must end as a one-worker run ends: the same
// bytes written in the same writes, the same counter and the same number, and after a run that
// succeeded the same words counted, whatever the file holds and wherever a call fails. Chunks
// of a few dozen bytes put their boundaries everywhere a record can lie. The pass runs here on
// the file and the list the driver would have opened and created, and they are closed and
// committed after it as the driver's closing step does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "host/host_options.h"
#include "host/host_video.h"
#include "testing/faulty_files.h"
#include "testing/forwarding_files.h"
#include "testing/memory_files.h"
#include "wordlist/conversion.h"
#include "wordlist/conversion_machine.h"
#include "wordlist/unpack_word_file.h"

namespace {

struct Spread {
  size_t Workers = 1;
  size_t ChunkBytes = 256 * 1024;
};

struct Ending {
  int16_t ErrorNumber = -1;
  std::string CurrentFileName;
  int64_t Count = 0;    // the progress counter
  std::string Counter;  // row 12
  int64_t WordsRead = 0;
  int64_t WordsWritten = 0;
  int64_t LayoutBreak = -1;
  std::optional<std::string> Output;
  std::vector<uint32_t> Writes;  // the size of every write asked for, in order
  bool operator==(const Ending&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ending& run) {
  return out << "number " << run.ErrorNumber << " at \"" << run.CurrentFileName << "\", count " << run.Count
             << ", counter \"" << run.Counter << "\", " << run.WordsRead << " words read, " << run.WordsWritten
             << " written, layout break " << run.LayoutBreak << ", "
             << (run.Output ? std::to_string(run.Output->size()) + " bytes written" : "no output") << " in "
             << run.Writes.size() << " writes";
}

// Bytes a GRIDLEX file may hold: letters of both cases, the accented ones, other data bytes,
// and separators of every kind.
const std::string DataBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz!~\x84\x94\x8E\x81\xFF";
const std::string SeparatorBytes = std::string("\x0D\x0A\x0A\x0A \x1A\x09", 7) + std::string(1, '\0');

// A file of mostly well-formed records, with the faults the reader's rules cover: runs of
// separators, runs of data longer than a word, an end byte before the end, a suffix record
// first, and (cutShort) a last record that no separator ends.
std::string RandomFile(std::mt19937& random, size_t length, size_t records, bool cutShort) {
  const auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
  const auto data = [&](size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += pick(DataBytes);
    return bytes;
  };
  std::string file;
  if (random() % 4 == 0 && length > 1) file += "\x0A" + data(1 + random() % (length - 1));
  for (size_t i = 0; i < records; ++i) {
    const unsigned kind = random() % 20;
    if (kind < 3 || length == 1) {
      file += "\x0D" + data(length);
    } else if (kind < 15) {
      file += "\x0A" + data(1 + random() % (length - 1));
    } else if (kind < 17) {
      file += std::string(1 + random() % 3, pick(SeparatorBytes));
    } else if (kind < 18) {
      file += data(length + 1 + random() % (2 * length));
    } else if (kind < 19) {
      file += "\x0A\x0A";  // an end byte early, and a record after it
    } else {
      file += pick(SeparatorBytes) + data(length);
    }
  }
  if (cutShort) {
    file += "\x0A" + data(1 + random() % length);
  } else {
    file += "\x0A";
  }
  return file;
}

// Notes the size of every write, between the fault double and the host.
struct WriteSizes : ForwardingFiles {
  explicit WriteSizes(HostFiles& inner) : ForwardingFiles(inner) {}
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override {
    Sizes.push_back(count);
    return ForwardingFiles::Write(handle, data, count);
  }
  std::vector<uint32_t> Sizes;
};

class UnpackWorkers : public ::testing::Test {
 protected:
  Ending Unpack(const std::string& file, size_t length, const std::string& letterFilter, const HostOptions& options,
                const Spread& spread, const std::vector<HostFault>& faults = {}) {
    const std::string input = "w" + std::to_string(length);
    const std::string output = "out.txt";
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put(input, file);
    Ending run;
    {
      MemoryFiles machineFiles(disk);
      WriteSizes sizes(machineFiles);
      FaultyFiles faulty(sizes);
      faulty.Faults = faults;
      faulty.KeepWritten = true;  // what a failed run wrote before it failed is compared too
      ConversionMachine machine(faulty);
      Conversion& conversion = machine.Record;
      DosLibrary& dos = machine.Dos;
      conversion.ConvertMode = ConvertDirection::Unpack;
      conversion.InputName = input;
      conversion.OutputName = output;
      conversion.LetterFilter = letterFilter;
      conversion.Options = options;
      conversion.Workers = spread.Workers;
      conversion.ChunkBytes = spread.ChunkBytes;
      conversion.WordLength = static_cast<int16_t>(length);
      conversion.PrevWord.assign(length, ' ');
      // The GRIDLEX file opened to read and measured, then the list created and opened.
      conversion.CurrentFileName = input;
      DosOpen(dos, input, conversion.InputHandle, DosAccess::ReadOnly);
      conversion.InputLength = DosLength(dos, conversion.InputHandle);
      DosSeek(dos, conversion.InputHandle, 0);
      EXPECT_FALSE(DosFailed(dos)) << "opening " << input;
      conversion.CurrentFileName = output;
      DosCreate(dos, output, InPlace::Allowed);
      DosOpen(dos, output, conversion.OutputHandle);
      EXPECT_FALSE(DosFailed(dos)) << "creating " << output;
      conversion.ReadPosition = 0;
      UnpackWordFile(conversion);
      // The closing step: the files closed, and the list committed if the pass ran to its end
      // (the fault double keeps it in any case).
      DosClose(dos, conversion.InputHandle);
      DosClose(dos, conversion.OutputHandle);
      DosCommit(dos, conversion.ErrorNumber == 0 && !DosFailed(dos));
      run.ErrorNumber = conversion.ErrorNumber;
      run.CurrentFileName = conversion.CurrentFileName;
      run.Count = conversion.ProgressCount;
      run.Counter = RowCharacters(machine.Screen, 12);
      // The words counted and the layout break are shown only after a run that succeeded (the
      // report and the warning): one worker adds them up at the end of the file, the workers
      // chunk by chunk, so after a failure they differ.
      if (conversion.ErrorNumber == 0) {
        run.WordsRead = conversion.WordsRead;
        run.WordsWritten = conversion.WordsWritten;
        run.LayoutBreak = conversion.LayoutBreak;
      }
      run.Writes = sizes.Sizes;
    }
    run.Output = disk->Get(output);
    return run;
  }
};

HostOptions Utf8() {
  HostOptions options;
  options.Utf8 = true;
  return options;
}

HostOptions Lf() {
  HostOptions options;
  options.Lf = true;
  return options;
}

// Queries, whose words that fail by the characters they keep are not rebuilt.
HostOptions Matching(const char* pattern, const char* anagram = nullptr) {
  HostOptions options;
  options.Match = pattern;
  if (anagram != nullptr) options.Anagram = anagram;
  return options;
}

struct Way {
  const char* What;
  std::string LetterFilter;  // as the command line gives it: after the slash, upper-cased in code page 437
  HostOptions Options;
};

const std::vector<Way> Ways = {
    {"every word", "", {}},
    {"words of one letter", "B", {}},             // "/b"
    {"words of an accented letter", "\x8E", {}},  // "/\xC3\xA4", code page 437's upper-case a umlaut
    {"UTF-8", "", Utf8()},
    {"LF alone", "", Lf()},
    {"a pattern", "", Matching("?A*")},
    {"a pattern that few words fit", "", Matching("[A-C][!x]??*")},
    {"a pattern and an anagram", "", Matching("*", "ABC????????????")},
    {"a pattern and the letter filter", "B", Matching("*[aeiou]")},
};

const std::vector<Spread> Spreads = {{3, 7}, {3, 40}, {2, 300}, {5, 1024}};

TEST_F(UnpackWorkers, RandomFilesGiveTheBytesCounterAndNumberOfOneWorker) {
  std::mt19937 random(17);
  for (const size_t length : {size_t{1}, size_t{3}, size_t{8}, size_t{9}, size_t{20}}) {
    for (int trial = 0; trial < 6; ++trial) {
      const bool cutShort = trial % 3 == 2;
      const std::string file = RandomFile(random, length, 20 + random() % 400, cutShort);
      for (const Way& way : Ways) {
        SCOPED_TRACE("length " + std::to_string(length) + ", trial " + std::to_string(trial) + ", " + way.What +
                     (cutShort ? ", last record cut short" : ""));
        const Ending alone = Unpack(file, length, way.LetterFilter, way.Options, {});
        ASSERT_EQ(alone.ErrorNumber, 0);
        for (const Spread& spread : Spreads) {
          EXPECT_EQ(Unpack(file, length, way.LetterFilter, way.Options, spread), alone)
              << spread.Workers << " workers, chunks of " << spread.ChunkBytes;
        }
      }
    }
  }
}

// Files longer than a read block and output longer than a write, so that chunk boundaries,
// block ends and write ends meet in every order.
TEST_F(UnpackWorkers, FilesOfManyBlocksGiveTheSameWrites) {
  std::mt19937 random(1717);
  struct Case {
    const char* What;
    size_t Length;
    size_t Records;
    bool CutShort;
  };
  const std::vector<Case> cases = {
      {"short words", 6, 60000, false},
      {"long words, cut short", 11, 30000, true},
  };
  for (const Case& c : cases) {
    const std::string file = RandomFile(random, c.Length, c.Records, c.CutShort);
    for (const Way& way : {Ways[0], Ways[1], Ways[3]}) {
      SCOPED_TRACE(std::string(c.What) + ", " + way.What);
      const Ending alone = Unpack(file, c.Length, way.LetterFilter, way.Options, {});
      for (const Spread& spread : {Spread{3, 999}, Spread{4, 20000}}) {
        EXPECT_EQ(Unpack(file, c.Length, way.LetterFilter, way.Options, spread), alone)
            << spread.Workers << " workers, chunks of " << spread.ChunkBytes;
      }
    }
  }
}

// Every read and write failing in turn, once or from there on, and a read coming back short
// as from a file cut short while it is read: the first failure in the order of the file wins,
// with the bytes and counter a one-worker run leaves.
TEST_F(UnpackWorkers, FailuresEndAsTheyEndOnOneWorker) {
  std::mt19937 random(71);
  // Whole words of seven letters come out as as many bytes with LF alone, so that the ends of
  // blocks read and of writes fall on the same word.
  std::string aligned;
  for (int i = 0; i < 30000; ++i) aligned += "\x0D" + std::string(7, static_cast<char>('A' + i % 26));
  aligned += "\x0A";
  struct File {
    const char* What;
    std::string Bytes;
    HostOptions Options;
  };
  const std::vector<File> files = {{"a random file", RandomFile(random, 7, 25000, false), {}},
                                   {"blocks and writes that end together", aligned, Lf()}};
  struct Fault {
    const char* What;
    HostService Service;
    uint16_t FailureCode;
    int64_t ShortCount;
  };
  const std::vector<Fault> faults = {
      {"a read denied", HostService::Read, 5, -1},
      {"a read cut short", HostService::Read, 0, 1000},
      {"a write denied", HostService::Write, 5, -1},
      {"a write of one byte", HostService::Write, 0, 1},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.What);
    const Ending clean = Unpack(file.Bytes, 7, "", file.Options, {});
    ASSERT_EQ(clean.ErrorNumber, 0);
    ASSERT_GT(clean.Output->size(), 3 * 65536u) << "the file must make several reads and writes";
    for (const Fault& fault : faults) {
      for (int64_t call = 1; call <= 4; ++call) {
        for (const bool persistent : {false, true}) {
          SCOPED_TRACE(std::string(fault.What) + ", call " + std::to_string(call) + (persistent ? " and on" : ""));
          HostFault hostFault;
          hostFault.Service = fault.Service;
          hostFault.Call = call;
          hostFault.FailureCode = fault.FailureCode;
          hostFault.ShortCount = fault.ShortCount;
          hostFault.Persistent = persistent;
          // A later read and a later write failing together: the one first in the file wins.
          HostFault other;
          other.Service = fault.Service == HostService::Read ? HostService::Write : HostService::Read;
          other.Call = call + 1;
          other.FailureCode = 6;
          for (const std::vector<HostFault>& struck : {std::vector<HostFault>{hostFault}, {hostFault, other}}) {
            const Ending alone = Unpack(file.Bytes, 7, "", file.Options, {}, struck);
            for (const Spread& spread : {Spread{3, 5000}, Spread{4, 30000}}) {
              EXPECT_EQ(Unpack(file.Bytes, 7, "", file.Options, spread, struck), alone)
                  << spread.Workers << " workers, chunks of " << spread.ChunkBytes << ", " << struck.size()
                  << " faults";
            }
          }
        }
      }
    }
  }
}

}  // namespace
