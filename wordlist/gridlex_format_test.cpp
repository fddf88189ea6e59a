/*
 * Checks the word file's coding from both ends: exact bytes for small examples, and agreement
 * between different ways of doing the same work for random ones. Pack and Unpack are small models
 * of the two passes, built on the text forms and the byte-by-byte cutter, and most tests compare
 * their results with lists written out by hand. The last two tests set the faster forms, which
 * work in buffers and on whole blocks, against those plain ones.
 */
#include "wordlist/gridlex_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace {

using namespace std::string_literals;

// The first token of a list line the way the packing pass takes it: every byte of code 32
// or less separates. Upper-casing ASCII is enough for these fixtures.
std::string FirstToken(const std::string& line) {
  std::size_t start = 0;
  // Without the cast, bytes of 128 and more would be negative where char is signed and would pass
  // for separators.
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) {
    ++start;
  }
  std::size_t end = start;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) {
    ++end;
  }
  std::string token = line.substr(start, end - start);
  for (char& c : token) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return token;
}

std::string Pack(const std::vector<std::string>& lines, int16_t length) {
  std::string file;
  // A token holds no blank, so nothing is shared with this first prev and the first record is a
  // whole word.
  std::string prev(static_cast<std::size_t>(length), ' ');
  for (const std::string& line : lines) {
    const std::string word = FirstToken(line);
    // A word of another length leaves prev alone, so the next record is built on the last word
    // that was stored, as the reader will do.
    if (word.size() != static_cast<std::size_t>(length)) {
      continue;
    }
    const std::string record = EncodeWord(word, prev, length);
    if (!record.empty()) {
      file += record;
      prev = word;
    }
  }
  return file + EndByte;
}

// The unpacking pass's loop over a byte stream: a record still gathering at the end is dropped.
std::vector<std::string> Unpack(const std::string& file, int16_t length) {
  std::vector<std::string> words;
  std::string prev;
  RecordCutter cutter;
  std::size_t next = 0;
  while (true) {
    // Has to come before the first byte as well as after each record: it makes the room that
    // CutRecordByte writes into and sets the count to 0.
    StartRecord(cutter, length);
    bool complete = false;
    while (!complete && next < file.size()) {
      complete = CutRecordByte(cutter, static_cast<unsigned char>(file[next++]), length);
    }
    if (!complete) {
      return words;
    }
    const std::string data(RecordData(cutter));
    // Empty records are normal. With length 4, BARK is complete at its K, so the marker after it
    // ends a record that holds nothing. Skipping it keeps prev for the suffix that follows.
    if (!data.empty()) {
      prev = RebuildWord(data, prev, length);
      words.push_back(prev);
    }
  }
}

// The second BEAD repeats the first and CAT has three letters, so six of the eight lines give a
// record. Their sizes are 5 for BARK, 2 for N, 4 for EAD, 2 for M, 5 for COAT and 2 for X; the end
// byte makes 21.
const std::vector<std::string> ExampleLines = {
    "bark", "Barn  a place for animals", "  BEAD", "bead", "BEAM", "cat", "COAT", "COAX",
};
const std::string& ExampleFile = WorkedFile;
const std::vector<std::string> ExampleWords = {"BARK", "BARN", "BEAD", "BEAM", "COAT", "COAX"};

TEST(GridlexFormat, WorkedExampleByteForByte) {
  ASSERT_EQ(ExampleFile.size(), 21u);
  EXPECT_EQ(Pack(ExampleLines, 4), ExampleFile);
  EXPECT_EQ(Unpack(ExampleFile, 4), ExampleWords);
}

TEST(GridlexFormat, EncodeWordAgainstPrevWord) {
  struct Case {
    std::string word, prev;
    int16_t length;
    std::string expected;
  };
  // Covers a whole word, suffixes of different sizes and equal words, then the shortest length, 1,
  // where a record is either a whole word or nothing.
  const std::vector<Case> cases = {
      {"BARK", "    ", 4,
       "\x0D"
       "BARK"},
      {"BARN", "BARK", 4,
       "\x0A"
       "N"},
      {"BEAD", "BARN", 4,
       "\x0A"
       "EAD"},
      {"BEAD", "BEAD", 4, ""},
      {"ABCD", "BBCD", 4,
       "\x0D"
       "ABCD"},  // only a shared prefix counts, not shared tails
      {"A", " ", 1,
       "\x0D"
       "A"},
      {"A", "A", 1, ""},
      {"B", "A", 1,
       "\x0D"
       "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeWord(c.word, c.prev, c.length), c.expected) << c.word << " after " << c.prev;
  }
}

TEST(GridlexFormat, RebuildWordKeepsWhatTheDataDoesNotReplace) {
  struct Case {
    std::string data, prev;
    int16_t length;
    std::string expected;
  };
  // The bytes kept are the length less the data, but no more than prev has: EF on ABCD keeps 4 - 2
  // = 2 and gives ABEF, while C on AB could keep 3 and finds 2.
  const std::vector<Case> cases = {
      {"N", "BARK", 4, "BARN"}, {"COAT", "BEAM", 4, "COAT"},
      {"AB", "", 4, "AB"},    // a first record that is a suffix: nothing to keep
      {"C", "AB", 4, "ABC"},  // three bytes asked for, two there
      {"Q", "A", 1, "Q"},       {"EF", "ABCD", 4, "ABEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RebuildWord(c.data, c.prev, c.length), c.expected) << c.data << " on " << c.prev;
  }
}

TEST(GridlexFormat, ReaderCutsAnyByteStream) {
  struct Case {
    const char* name;
    std::string file;
    int16_t length;
    std::vector<std::string> expected;
  };
  std::string swapped = ExampleFile;
  for (char& c : swapped) {
    // Both exchanges are made in one expression, so a 13 that became 10 is not turned back. The
    // reader treats the two markers alike, and the words must stay the same.
    c = c == '\x0D' ? '\x0A' : c == '\x0A' ? '\x0D' : c;
  }
  // A record ends at a separator or at its last allowed byte, whichever comes first. ABCDEF read
  // with length 4 therefore gives ABCD, then EF, which builds ABEF. A record that reaches neither
  // is dropped: without the end byte the final X is lost, though a whole BARK survives because its
  // fourth byte completes it. The s on one literal keeps the zero byte inside it, where a plain
  // literal would end the string.
  const std::vector<Case> cases = {
      {"empty file", "", 4, {}},
      {"end byte only", "\x0A", 4, {}},
      {"markers exchanged", swapped, 4, ExampleWords},
      {"suffix first",
       "\x0A"
       "AB"
       "\x0A"
       "C"
       "\x0A",
       4,
       {"AB", "ABC"}},
      {"ended by length",
       "\x0D"
       "ABCDEF"
       "\x0A",
       4,
       {"ABCD", "ABEF"}},
      {"last suffix without end byte", ExampleFile.substr(0, 20), 4, {"BARK", "BARN", "BEAD", "BEAM", "COAT"}},
      {"last whole word without end byte",
       "\x0D"
       "BARK",
       4,
       {"BARK"}},
      {"separators after the end", ExampleFile + "\x1A \x0D", 4, ExampleWords},
      {"any low byte separates",
       "\x0D"
       "AB"
       "\x00"
       "CD"
       "\x09"
       "E"
       "\x0A"s,
       4,
       {"AB", "ABCD", "ABCE"}},
      {"runs of separators",
       "  \x0D\x0D"
       "AB \x0A\x0A"
       "C\x0A",
       4,
       {"AB", "ABC"}},
      {"long run cut after N bytes", "ABCDEFGHIJ", 4, {"ABCD", "EFGH"}},
      {"written with 4, read with 5",
       "\x0D"
       "BARK"
       "\x0A"
       "N"
       "\x0A",
       5,
       {"BARK", "BARKN"}},
      {"one-letter words",
       "\x0D"
       "A"
       "\x0D"
       "B"
       "\x0A",
       1,
       {"A", "B"}},
      {"high bytes are data",
       "\x0D"
       "\x80\xFF"
       "\x0A",
       2,
       {"\x80\xFF"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Unpack(c.file, c.length), c.expected) << c.name;
  }
}

TEST(GridlexFormat, PackingDropsWhatItCannotStore) {
  EXPECT_EQ(Pack({}, 4), "\x0A");
  // With no word of four letters the file is still one end byte, not empty.
  EXPECT_EQ(Pack({"cat", "", "   ", "horses"}, 4), "\x0A");
  // Only neighbours are compared: the second A goes, but the A after B is stored again.
  EXPECT_EQ(Pack({"a", "A", "b", "a"}, 1),
            "\x0D"
            "A"
            "\x0D"
            "B"
            "\x0D"
            "A"
            "\x0A");
  // The tab ends the token, so the 50 after it is never seen and BARK has the right length.
  EXPECT_EQ(Pack({"bark\t50", "barn"}, 4),
            "\x0D"
            "BARK"
            "\x0A"
            "N"
            "\x0A");
}

// Whatever a list of N-byte words holds, packing and reading back gives the same list less
// its neighbouring duplicates. Few distinct bytes make shared prefixes and repeats common.
TEST(GridlexFormat, RoundTripRemovesOnlyNeighbouringDuplicates) {
  // A fixed seed makes a failing round come back on the next run, and the message below names it.
  std::mt19937 random(1987);
  std::uniform_int_distribution<int> lengthOf(1, 12);
  std::uniform_int_distribution<int> countOf(0, 40);
  // Starts at 33 because a byte of 32 or less inside a word would be read as a separator.
  std::uniform_int_distribution<int> anyByte(33, 255);
  std::uniform_int_distribution<int> fewBytes(65, 67);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int round = 0; round < 400; ++round) {
    const auto length = static_cast<int16_t>(lengthOf(random));
    const bool crowded = round % 2 == 0;
    std::vector<std::string> words;
    const int count = countOf(random);
    for (int i = 0; i < count; ++i) {
      // About one word in four repeats the one before it, which gives the empty records this test
      // is about even when the bytes are drawn from the wide range.
      if (!words.empty() && coin(random) == 0) {
        words.push_back(words.back());
        continue;
      }
      std::string word;
      for (int k = 0; k < length; ++k) {
        word += static_cast<char>(crowded ? fewBytes(random) : anyByte(random));
      }
      words.push_back(word);
    }

    std::string file;
    std::string prev(static_cast<std::size_t>(length), ' ');
    std::vector<std::string> expected;
    for (const std::string& word : words) {
      const std::string record = EncodeWord(word, prev, length);
      if (!record.empty()) {
        file += record;
        prev = word;
      }
      // The expected list is built without EncodeWord's result, so a record wrongly left out or
      // added shows as a difference.
      if (expected.empty() || expected.back() != word) {
        expected.push_back(word);
      }
    }
    // Without it, a last suffix record shorter than the word length would still be gathering at
    // the end, and Unpack would drop it.
    file += EndByte;
    ASSERT_EQ(Unpack(file, length), expected) << "round " << round << " length " << length;
  }
}

// The passes code and rebuild words in their own buffers; those forms must agree with the text
// forms on every word, including a first suffix record built on too short a word.
TEST(GridlexFormat, InPlaceFormsAgreeWithTextForms) {
  std::mt19937 random(2026);
  // Lengths up to 9 take in words below, at and just above the eight bytes moved at a time, so
  // both the chunk loop and the byte loop of EncodeWordInto run.
  std::uniform_int_distribution<int> lengthOf(1, 9);
  std::uniform_int_distribution<int> fewBytes(65, 67);
  for (int round = 0; round < 2000; ++round) {
    const auto length = static_cast<std::size_t>(lengthOf(random));
    const auto draw = [&](std::size_t size) {
      std::string text;
      for (std::size_t k = 0; k < size; ++k) text += static_cast<char>(fewBytes(random));
      return text;
    };
    const std::string word = draw(length);
    // Needs no extra room: EncodeWordInto loads eight bytes of prev only while they lie within
    // length.
    const std::string prev = draw(length);
    // Each buffer reaches eight bytes past what it holds, as the passes' buffers do.
    const std::string wordRoom = word + std::string(8, 'w');
    // The fillers are never A, B or C, the letters the words are drawn from, so a returned size
    // that is too large shows up in the comparison.
    std::string record(length + 1 + 8, '?');
    const std::size_t size = EncodeWordInto(wordRoom.data(), prev.data(), length, record.data());
    EXPECT_EQ(record.substr(0, size), EncodeWord(word, prev, static_cast<int16_t>(length)))
        << word << " after " << prev;

    // At least one byte, at most length: RebuildWordInPlace subtracts the data's size from length
    // unsigned, and more data would wrap.
    const std::string data = draw(std::uniform_int_distribution<std::size_t>(1, length)(random));
    // May be shorter than length, or empty, as before the first record; then less can be kept than
    // the data leaves open.
    const std::string before = draw(std::uniform_int_distribution<std::size_t>(0, length)(random));
    const std::string dataRoom = data + std::string(8, 'd');
    std::string rebuilt = before;
    rebuilt.resize(length + 8, 'r');
    // The third argument is the size of the old word, not of the buffer, which has already grown
    // to length + 8.
    const std::size_t rebuiltSize =
        RebuildWordInPlace(std::string_view(dataRoom.data(), data.size()), rebuilt.data(), before.size(), length);
    EXPECT_EQ(rebuilt.substr(0, rebuiltSize), RebuildWord(data, before, static_cast<int16_t>(length)))
        << data << " on " << before;
  }
}

// The unpacking pass cuts whole blocks at once, and a record may run across blocks: cut at any
// block size, a stream must give the records that feeding it byte by byte gives. Words and
// blocks reach past the 16 bytes a scanner looks at in one step.
TEST(GridlexFormat, CuttingBlocksGivesTheRecordsOfCuttingBytes) {
  std::mt19937 random(99);
  // Lengths up to 24 reach the three ways CutRecord chooses a scanner: windows of up to 8 bytes,
  // of 9 to 16, and longer ones.
  std::uniform_int_distribution<int> lengthOf(1, 24);
  std::uniform_int_distribution<int> byteOf(0, 99);
  for (int round = 0; round < 600; ++round) {
    const auto length = static_cast<int16_t>(lengthOf(random));
    std::string stream;
    const int size = static_cast<int>(random() % 200);
    for (int i = 0; i < size; ++i) {
      const int kind = byteOf(random);
      // About a quarter of the bytes are separators, 0 to 24, and the rest are data from 33 to
      // 255, so records end both ways and empty ones occur.
      stream += kind < 25 ? static_cast<char>(kind % 33) : static_cast<char>(33 + random() % 223);
    }
    std::vector<std::string> byBytes;
    RecordCutter one;
    StartRecord(one, length);
    for (const char c : stream) {
      if (CutRecordByte(one, static_cast<unsigned char>(c), length)) {
        // Copied before StartRecord sets the count back to 0. Empty records are kept here, unlike
        // in Unpack, so the two cutters must agree on those too.
        byBytes.emplace_back(RecordData(one));
        StartRecord(one, length);
      }
    }
    const size_t block = 1 + random() % 40;
    std::vector<std::string> byBlocks;
    RecordCutter many;
    // Called once: CutRecord leaves the cutter ready for the next record by itself, and a new
    // start between blocks would lose the part already gathered.
    StartRecord(many, length);
    for (size_t at = 0; at < stream.size(); at += block) {
      const std::string piece = stream.substr(at, block);  // a buffer of its own, as a read gives
      std::string_view rest = piece;
      std::string_view data;
      size_t used = 0;
      while (!rest.empty()) {
        const bool complete = CutRecord(many, rest, length, data, used);
        ASSERT_LE(used, rest.size());
        rest.remove_prefix(used);
        // The whole piece is now in the cutter, and the next piece goes on with the same record.
        if (!complete) break;
        // The copy is needed because data may point into piece or into the cutter, and the next
        // call may overwrite it.
        byBlocks.emplace_back(data);
      }
    }
    EXPECT_EQ(byBlocks, byBytes) << "round " << round << ", length " << length << ", blocks of " << block;
  }
}

}  // namespace
