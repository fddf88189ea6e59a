#include "wordlist/last_word_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textutil/upper_intl_map.h"

namespace {

constexpr char Placeholder = 1;

// What rebuilding the bytes record by record leaves as the last word: a record ends at a
// separator or at its length-th data byte, and a record the end cuts short counts for nothing.
std::string RebuiltLast(const std::string& bytes, size_t length) {
  std::string word(length, Placeholder);
  std::string data;
  const auto take = [&] {
    for (size_t i = 0; i < data.size(); ++i) {
      word[length - data.size() + i] = static_cast<char>(UpperIntlMap[static_cast<unsigned char>(data[i])]);
    }
    data.clear();
  };
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) <= 32) {
      take();
      continue;
    }
    data += byte;
    if (data.size() == length) take();
  }
  return word;
}

std::vector<std::string_view> Cut(const std::string& bytes, const std::vector<size_t>& sizes) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  for (const size_t size : sizes) {
    parts.push_back(std::string_view(bytes).substr(at, size));
    at += size;
  }
  parts.push_back(std::string_view(bytes).substr(at));
  return parts;
}

struct ScanCase {
  const char* what;
  std::string bytes;
  size_t length;
  std::string last;
};

TEST(LastWordOnPlaceholder, KeepsTheBytesOnlyTheLastRecordsBring) {
  const std::string held(1, Placeholder);
  const std::vector<ScanCase> cases = {
      {"nothing", "", 4, std::string(4, Placeholder)},
      {"one whole word", "\rBARK\n", 4, "BARK"},
      {"suffixes keep the first bytes of the word before", "\nRK\nNK\n", 4, held + held + "NK"},
      {"a longer suffix before a shorter one", "\nARK\nT\n", 4, held + "ART"},
      {"lower case is cased", "\nark\n", 4, held + "ARK"},
      {"accents are cased", "\n\x82t\x82\n", 4, held + "\x90T\x90"},
      {"a record ends at its length", "BARKS", 4, "BARK"},
      {"a long run is cut from its start", "\nBARKDOG\n", 4, "BDOG"},
      {"the end cuts the last record short", "\rBARK\rDO", 4, "BARK"},
      {"a whole number of records at the end", "\rBARK\rDOGSCATS", 4, "CATS"},
      {"empty records between separators", "\nAB\r\n\r\n \n", 4, held + held + "AB"},
      {"words of one byte", "\nA\nB\n", 1, "B"},
  };
  for (const ScanCase& c : cases) {
    EXPECT_EQ(RebuiltLast(c.bytes, c.length), c.last) << c.what;
    EXPECT_EQ(LastWordOnPlaceholder({c.bytes}, c.length, Placeholder), c.last) << c.what;
  }
}

// Runs of every length against every block edge and part edge: the scan measures runs 64
// bytes at a time, and a run may cross both.
TEST(LastWordOnPlaceholder, FindsWhatRebuildingFindsInRandomStretches) {
  std::mt19937 random(20261221);
  const std::string alphabet = std::string("abcdefghijKLMNOP") + "\x82\x94\xA4" + "\r\n \t" + std::string(1, '\0');
  for (const size_t length : {1, 3, 8, 9, 20}) {
    for (int round = 0; round < 3000; ++round) {
      std::string bytes;
      const size_t size = random() % 400;
      // Few separators in some rounds, so that runs grow long.
      const unsigned separatorOdds = 1 + random() % 40;
      while (bytes.size() < size) {
        if (random() % separatorOdds == 0) {
          bytes += alphabet[alphabet.size() - 1 - random() % 5];
        } else {
          bytes += alphabet[random() % (alphabet.size() - 5)];
        }
      }
      std::vector<size_t> sizes;
      size_t left = bytes.size();
      for (unsigned parts = random() % 4; parts > 0 && left > 0; --parts) {
        sizes.push_back(random() % (left + 1));
        left -= sizes.back();
      }
      ASSERT_EQ(LastWordOnPlaceholder(Cut(bytes, sizes), length, Placeholder), RebuiltLast(bytes, length))
          << "length " << length << " round " << round;
    }
  }
}

}  // namespace
