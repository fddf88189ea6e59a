// The driver and the passes in one process, over a host that fails chosen calls: no failure
// may end in a completion line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "host/command_tail.h"
#include "host/default_host.h"
#include "host/host_video.h"
#include "host/scratch_folder.h"
#include "testing/faulty_files.h"
#include "testing/test_files.h"
#include "wordlist/conversion_machine.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int exitCode = -1;
  std::vector<std::string> rows;  // rows[0] is screen row 1, as code page 437 bytes
  std::string Row(int row) const { return rows.at(static_cast<size_t>(row - 1)); }
};

class ConvertFilesFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir / "words.txt", std::ios::binary) << WorkedList;
    std::ofstream(dir / "w4", std::ios::binary) << WorkedFile;
  }

  // Through the fault-injecting double, which offers no read-ahead window, so that every line
  // and byte is asked of the host; or straight on the host, whose window the passes use.
  enum class Host { Faulty, Direct };

  Outcome Convert(const std::vector<std::string>& names, const std::vector<HostFault>& faults, Host host = Host::Faulty,
                  bool keepWritten = false) {
    std::vector<std::string> arguments;
    for (const std::string& name : names)
      arguments.push_back(name[0] == '/' && name.size() <= 2 ? name : (dir / name).string());
    const CommandLine line = BuildCommandTail(arguments);
    const std::unique_ptr<HostFiles> machineFiles = MakeHostFiles(line.Words);
    HostFiles& files = *machineFiles;
    FaultyFiles faulty(files);
    // Through the double every line is read by host calls, the calls whose faults it counts.
    faulty.HideReadAhead();
    faulty.Faults = faults;
    faulty.KeepWritten = keepWritten;
    ConversionMachine machine(host == Host::Faulty ? static_cast<HostFiles&>(faulty) : files);
    Outcome outcome;
    outcome.exitCode = MainSequence(machine.Record, line.Tail);
    for (int16_t row = 1; row <= HostVideo::Rows; ++row) outcome.rows.push_back(RowCharacters(machine.Screen, row));
    return outcome;
  }

  ScratchFolder scratch{"driver"};
  fs::path dir = scratch.Path;
};

// A failed read of the end-of-file probe is a failure, not the end of the list.
TEST_F(ConvertFilesFaults, PackingStopsWhenTheEndTestCannotRead) {
  Outcome run = Convert({"words.txt", "out4"}, {{HostService::Read, 1, 5}});
  EXPECT_EQ(run.exitCode, 75);
  EXPECT_EQ(run.Row(7), "ASCII to GRIDLEX conversion failed...");
  EXPECT_EQ(run.Row(13), "???  75  ???");
  EXPECT_EQ(ReadBytes(dir / "out4"), "");  // no end byte claims a complete file
  EXPECT_FALSE(fs::exists(dir / "out4"));
}

// A failed read ends the pass at once, whatever reads would follow: nothing after it is
// written, and what was written is what a clean run writes first. The failed run's output is
// kept here to be looked at; the program removes it.
TEST_F(ConvertFilesFaults, UnpackingStopsAtTheFirstFailedRead) {
  std::string many;  // well over one read of the file
  for (int i = 0; i < 30000; ++i) many += "\rW" + std::to_string(100 + i % 900);
  many += "\n";
  std::ofstream(dir / "big4", std::ios::binary) << many;
  Outcome clean = Convert({"big4", "clean.txt", "/"}, {});
  ASSERT_EQ(clean.exitCode, 0);
  const std::string all = ReadBytes(dir / "clean.txt");

  for (int64_t call : {1, 2}) {
    fs::remove(dir / "out.txt");
    Outcome run = Convert({"big4", "out.txt", "/"}, {{HostService::Read, call, 5}}, Host::Faulty, true);
    EXPECT_EQ(run.exitCode, 75) << call;
    EXPECT_EQ(run.Row(7), "GRIDLEX to ASCII conversion failed...") << call;
    const std::string written = ReadBytes(dir / "out.txt");
    EXPECT_EQ(all.compare(0, written.size(), written), 0) << call;
    EXPECT_LT(written.size(), all.size()) << call;
    if (call == 1) {
      EXPECT_EQ(written, "");
    } else {
      EXPECT_GT(written.size(), 0u) << "the words of the bytes read before the failure";
    }
  }
}

// Words are gathered for writing in blocks; a failed read must not lose the records of the
// lines read before it (seen in an output kept for the test).
TEST_F(ConvertFilesFaults, PackingWritesWhatItReadBeforeAFailedRead) {
  std::string list;
  for (int i = 0; i < 3000; ++i) list += "w" + std::to_string(1000 + i) + "\r\n";
  std::ofstream(dir / "list.txt", std::ios::binary) << list;
  Outcome clean = Convert({"list.txt", "clean5"}, {});
  ASSERT_EQ(clean.exitCode, 0);
  const std::string all = ReadBytes(dir / "clean5");

  Outcome run = Convert({"list.txt", "out5"}, {{HostService::Read, 2000, 5}}, Host::Faulty, true);
  EXPECT_EQ(run.exitCode, 75);
  EXPECT_EQ(run.Row(13), "???  75  ???");
  const std::string written = ReadBytes(dir / "out5");
  EXPECT_GT(written.size(), 1000u);
  EXPECT_LT(written.size(), all.size());
  EXPECT_EQ(all.compare(0, written.size(), written), 0);
}

// The packing pass takes the lines that lie whole in the bytes the host has read ahead without
// asking for them, and reads every other line through the host's read calls. Lists whose lines of every kind fall on
// and across the edges of the host's reads must give the same bytes, screen and number both
// ways.
TEST_F(ConvertFilesFaults, PackingGivesTheSameWhetherLinesComeFromTheWindowOrTheHost) {
  std::mt19937 random(64);
  const std::vector<std::string> endings = {"\r\n", "\n", "\r", "\x1A\r\n", "\n\r"};
  const std::vector<std::string> words = {"bark",
                                          "BARK",
                                          "Barn",
                                          "\x87"
                                          "ade",
                                          "be\tad",
                                          "cat",
                                          "coats",
                                          "",
                                          "  "};
  auto list = [&](size_t bytes, bool withTooLong) {
    std::string text;
    while (text.size() < bytes) {
      const int kind = static_cast<int>(random() % 100);
      if (kind < 2) {
        text += std::string(2046 - random() % 3, 'x');  // a line at the buffer's limit (a Ctrl-Z may follow)
      } else if (kind < 4) {
        text += "  " + words[random() % words.size()] + "\ttail text";
      } else {
        text += words[random() % words.size()];
      }
      text += endings[random() % endings.size()];
    }
    if (withTooLong) text += std::string(3000, 'y') + "\r\n" + "last\r\n";
    return text;
  };
  // Lists that are mostly the usual lines, one word and CR LF or LF, which are cut many at a
  // time, with now and then a line of another kind among them: so runs of the usual lines
  // begin and end at every place, and the records fill their block in the middle of a run.
  auto usual = [&](size_t bytes, const std::string& ending, int oddOneIn) {
    std::string text;
    while (text.size() < bytes) {
      std::string word;
      const size_t size = 3 + random() % 3;
      for (size_t i = 0; i < size; ++i) word += static_cast<char>((i % 2 == 0 ? 'a' : 'A') + random() % 26);
      if (random() % oddOneIn == 0) {
        text += random() % 2 == 0 ? word + endings[random() % endings.size()] : words[random() % words.size()] + ending;
      } else {
        text += word + ending;
      }
    }
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"usual CR LF lines only", usual(3 * 65536 + 500, "\r\n", 1 << 30)},
      {"usual LF lines only", usual(3 * 65536 + 500, "\n", 1 << 30)},
      {"usual lines, now and then another", usual(4 * 65536, "\r\n", 40)},
      {"mixed lines over four reads", list(4 * 65536 + 1000, false)},
      {"ends in a carriage return", list(70000, false) + "bark\r"},
      {"ends without a line end", list(70000, false) + "barn"},
      {"a line too long after three reads", list(3 * 65536, true)},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "mixed.txt", std::ios::binary | std::ios::trunc) << c.text;
    fs::remove(dir / "out4");
    Outcome viaHost = Convert({"mixed.txt", "out4"}, {}, Host::Faulty);
    const std::string viaHostBytes = ReadBytes(dir / "out4");
    fs::remove(dir / "out4");
    Outcome window = Convert({"mixed.txt", "out4"}, {}, Host::Direct);
    EXPECT_EQ(window.exitCode, viaHost.exitCode) << c.name;
    EXPECT_EQ(window.rows, viaHost.rows) << c.name;
    EXPECT_EQ(ReadBytes(dir / "out4"), viaHostBytes) << c.name;
    // Only the last case ends in a line too long for the buffer.
    EXPECT_EQ(window.exitCode, c.name == cases.back().name ? 83 : 0) << c.name;
  }
}

TEST_F(ConvertFilesFaults, UnpackingStopsWhenTheLengthCannotBeMeasured) {
  for (int64_t call : {1, 2, 3}) {
    fs::remove(dir / "out.txt");
    Outcome run = Convert({"w4", "out.txt", "/"}, {{HostService::Seek, call, 6}});
    EXPECT_EQ(run.exitCode, 52) << call;
    EXPECT_EQ(run.Row(13), "???  52  ???") << call;
    EXPECT_FALSE(fs::exists(dir / "out.txt")) << call;  // the output step is never reached
  }
}

// The open of an old output can succeed where emptying it failed: writing into it then would
// leave old bytes behind the new ones.
TEST_F(ConvertFilesFaults, AFailedCreateFailsEvenWhenTheOpenSucceeds) {
  std::ofstream(dir / "out4", std::ios::binary) << "old contents";
  Outcome run = Convert({"words.txt", "out4"}, {{HostService::Create, 1, 5}});
  EXPECT_EQ(run.exitCode, 75);
  EXPECT_TRUE(run.Row(11).ends_with("\\OUT4 access error...")) << run.Row(11);
  EXPECT_EQ(ReadBytes(dir / "out4"), "old contents");
}

// Closing the output stores its last gathered bytes; when that fails, the file does not hold
// what a completion line would claim.
TEST_F(ConvertFilesFaults, AFailedCloseOfTheOutputShowsTheResultScreen) {
  // Close calls: the one inside create, then the input, then the output.
  Outcome run = Convert({"words.txt", "out4"}, {{HostService::Close, 3, 0, 10}});
  EXPECT_EQ(run.exitCode, 25);
  EXPECT_EQ(run.Row(7), "ASCII to GRIDLEX conversion failed...");
  EXPECT_EQ(run.Row(13), "???  25  ???");
  // A failed close of the input changes nothing the user relies on.
  Outcome input = Convert({"words.txt", "in4"}, {{HostService::Close, 2, 0, 10}});
  EXPECT_EQ(input.exitCode, 0);
  EXPECT_EQ(input.Row(15), "ASCII to GRIDLEX conversion complete...");
  EXPECT_EQ(ReadBytes(dir / "in4"), WorkedFile);
}

TEST_F(ConvertFilesFaults, ACleanRunPacksAndUnpacksInOneProcess) {
  Outcome pack = Convert({"words.txt", "out4"}, {});
  EXPECT_EQ(pack.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "out4"), WorkedFile);
  Outcome unpack = Convert({"out4", "back.txt", "/c"}, {});
  EXPECT_EQ(unpack.exitCode, 0);
  EXPECT_EQ(unpack.Row(12), "[10]");
  EXPECT_EQ(ReadBytes(dir / "back.txt"), "COAT\r\nCOAX\r\n");
}

// The reader's rules by bytes: bytes above 32 are data, the rest separate; a record ends at a
// separator or at its fourth data byte, and each ending is a cycle; the word is the one before
// with the data in place of its last bytes, upper-cased (the files hold ASCII letters only).
std::pair<std::string, int64_t> ModelUnpackOfFour(const std::string& file) {
  std::string words, previous, record;
  int64_t cycles = 1;  // the cycle that finds the end of the file
  const auto emit = [&] {
    previous = previous.substr(0, std::min(previous.size(), 4 - record.size())) + record;
    for (char& c : previous) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    words += previous + "\r\n";
    record.clear();
  };
  for (const char c : file) {
    if (static_cast<unsigned char>(c) > 32) {
      record += c;
      if (record.size() == 4) ++cycles, emit();
    } else {
      ++cycles;
      if (!record.empty()) emit();
    }
  }
  return {words, cycles};
}

// Records of every size around the word length, between separators of several kinds, over
// several blocks: the records are cut many at a time where they allow it, one by one elsewhere.
TEST_F(ConvertFilesFaults, UnpackingCutsEveryRecordAsTheReaderRulesSay) {
  std::mt19937 random(8);
  struct Case {
    const char* what;
    int longest;         // data bytes of the longest record
    int separatorOneIn;  // how rarely a separator other than the markers comes
  };
  const Case cases[] = {
      {"suffix and whole-word records only", 4, 1 << 30},
      {"now and then a record too long and an odd separator", 6, 50},
      {"records of any size between any separators", 9, 3},
  };
  for (const Case& c : cases) {
    std::string file;
    while (file.size() < 3 * 65536 + 300) {
      const char separators[] = {' ', '\0', '\t', '\x1A'};
      file += random() % c.separatorOneIn == 0 ? separators[random() % 4] : random() % 8 == 0 ? '\r' : '\n';
      const int size = static_cast<int>(random() % (c.longest + 1));
      for (int i = 0; i < size; ++i) file += static_cast<char>((i % 2 == 0 ? 'a' : 'A') + random() % 26);
    }
    file += "\n";
    std::ofstream(dir / "r4", std::ios::binary | std::ios::trunc) << file;
    fs::remove(dir / "back.txt");
    Outcome unpack = Convert({"r4", "back.txt", "/"}, {});
    const auto [words, cycles] = ModelUnpackOfFour(file);
    EXPECT_EQ(unpack.exitCode, 0) << c.what;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), words) << c.what;
    EXPECT_EQ(unpack.Row(12), "[" + std::to_string(cycles) + "]") << c.what;
  }
}

}  // namespace
