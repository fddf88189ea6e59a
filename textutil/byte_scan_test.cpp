#include "textutil/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using FindBelow = const char* (*)(const char*, const char*, unsigned char);
using FindEnd = const char* (*)(const char*, const char*);

// One form of the scanners; the plain names are a form of their own, since they pick among
// the others by the length of the scan.
struct ScanForm {
  std::string Name;
  FindBelow Below;
  FindEnd LineEnd;
};

// Every form this machine can run: the portable form runs everywhere, so it is tested on every
// build, and the others are held to it.
std::vector<ScanForm> Forms() {
  std::vector<ScanForm> forms = {
      {"portable", FindByteBelowPortable, FindLineEndPortable},
      {"chosen", [](const char* next, const char* end, unsigned char limit) { return FindByteBelow(next, end, limit); },
       [](const char* next, const char* end) { return FindLineEnd(next, end); }},
  };
#if LEXPAK_HAVE_SSE2
  forms.push_back({"sse2", FindByteBelowSse2, FindLineEndSse2});
#endif
#if LEXPAK_HAVE_AVX2
  if (HasAvx2()) forms.push_back({"avx2", FindByteBelowAvx2, FindLineEndAvx2});
#endif
  return forms;
}

// The bytes in a buffer of exactly their size, so that a scanner reading a byte past either
// end is caught by the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const std::string& bytes) {
  auto copy = std::make_unique<char[]>(bytes.size());
  bytes.copy(copy.get(), bytes.size());
  return copy;
}

// A run of size letters with byte at position at (none when at is size or more).
std::string RunWith(size_t size, size_t at, char byte) {
  std::string run(size, 'W');
  if (at < size) run[at] = byte;
  return run;
}

// Positions on both sides of each width a form steps by (8, 16, 32) and of the length at
// which the plain names hand a scan to the widest form.
const size_t Edges[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 79, 80, 81, 95, 96, 97, 200};

TEST(ByteScan, EveryFormFindsTheFirstByteBelowTheLimit) {
  struct Case {
    const char* what;
    std::string bytes;
    unsigned char limit;
    size_t found;  // bytes.size() for none
  };
  std::vector<Case> cases = {
      {"an empty run has none", "", 33, 0},
      {"the blank is below 33", "AB CD", 33, 2},
      {"the byte at the limit is not below it", "AB!CD", 33, 5},
      {"bytes above 127 are not below 33", "\x80\xFF\xA0\x8D\x8A", 33, 5},
      {"byte 0 is below every limit", std::string("ABC\0D", 5), 1, 3},
      {"127 is below 128, 128 is not", "\x80\xFF\x7F", 128, 2},
      {"the first of several", "ABC\r\n \t", 33, 3},
      {"a control byte before the line end", "AB\tC\r\n", 14, 2},
  };
  for (const size_t size : Edges) {
    for (const size_t at : Edges) {
      if (at > size) continue;
      cases.push_back({"a separator at an edge", RunWith(size, at, ' '), 33, at});
      cases.push_back({"a high byte at an edge is data", RunWith(size, at, '\xA0'), 33, size});
    }
  }
  for (const ScanForm& form : Forms()) {
    for (const Case& c : cases) {
      const auto bytes = ExactCopy(c.bytes);
      const char* const end = bytes.get() + c.bytes.size();
      EXPECT_EQ(form.Below(bytes.get(), end, c.limit) - bytes.get(), static_cast<std::ptrdiff_t>(c.found))
          << form.Name << ": " << c.what << " (" << c.bytes.size() << " bytes)";
    }
  }
}

TEST(ByteScan, EveryFormFindsTheFirstLineEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t found;
  };
  std::vector<Case> cases = {
      {"an empty run has none", "", 0},
      {"a carriage return", "WORD\r\n", 4},
      {"a line feed alone", "WORD\nNEXT\r", 4},
      {"other control bytes end no line", std::string("A\t\x0B\x0C\x1A\0B", 7), 7},
      {"high bytes that end in 13 or 10 end no line", "\x8D\x8A\xCD\r", 3},
  };
  for (const size_t size : Edges) {
    for (const size_t at : Edges) {
      if (at > size) continue;
      cases.push_back({"a carriage return at an edge", RunWith(size, at, '\r'), at});
      cases.push_back({"a line feed at an edge", RunWith(size, at, '\n'), at});
      cases.push_back({"a tab at an edge ends no line", RunWith(size, at, '\t'), size});
    }
  }
  for (const ScanForm& form : Forms()) {
    for (const Case& c : cases) {
      const auto bytes = ExactCopy(c.bytes);
      const char* const end = bytes.get() + c.bytes.size();
      EXPECT_EQ(form.LineEnd(bytes.get(), end) - bytes.get(), static_cast<std::ptrdiff_t>(c.found))
          << form.Name << ": " << c.what << " (" << c.bytes.size() << " bytes)";
    }
  }
}

// Random runs of every length up to a few hundred bytes, scanned from anywhere to anywhere:
// bytes outside the run (line ends and separators among them) must never be seen.
TEST(ByteScan, EveryFormAgreesWithThePortableOneOnRandomBlocks) {
  const std::vector<ScanForm> forms = Forms();
  const unsigned char limits[] = {1, 14, 33, 65, 128};
  std::mt19937 random(17);
  for (int round = 0; round < 4000; ++round) {
    const size_t size = random() % 300;
    // Sparse hits, so that long scans are common; the bytes near 128 and 255 test the
    // unsigned comparison.
    const unsigned rarity = 1 + random() % 200;
    std::string bytes(size, 'W');
    for (char& byte : bytes) {
      const unsigned pick = random() % rarity;
      if (pick == 0)
        byte = static_cast<char>(random() % 34);
      else if (pick == 1)
        byte = static_cast<char>(127 + random() % 3);
      else if (pick == 2)
        byte = static_cast<char>(0x80 | (random() % 34));
      else if (pick == 3)
        byte = '\xFF';
    }
    const auto copy = ExactCopy(bytes);
    const size_t from = size == 0 ? 0 : random() % (size + 1);
    const size_t to = from + random() % (size - from + 1);
    const char* const next = copy.get() + from;
    const char* const end = copy.get() + to;
    const unsigned char limit = limits[random() % std::size(limits)];
    const char* const below = FindByteBelowPortable(next, end, limit);
    const char* const lineEnd = FindLineEndPortable(next, end);
    for (const ScanForm& form : forms) {
      ASSERT_EQ(form.Below(next, end, limit), below) << form.Name << ", round " << round << ", limit " << +limit;
      ASSERT_EQ(form.LineEnd(next, end), lineEnd) << form.Name << ", round " << round;
    }
  }
}

// The one-step scan of a record: whatever the 16 bytes hold past count, only the first count
// are looked at.
TEST(ByteScan, TheOneStepScanLooksOnlyAtItsCount) {
  std::mt19937 random(23);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(16, 'W');
    for (char& byte : bytes) {
      if (random() % 4 == 0) byte = static_cast<char>(random() % 256);
    }
    const auto copy = ExactCopy(bytes);
    const size_t count = random() % 17;
    const unsigned char limit = random() % 2 == 0 ? 33 : static_cast<unsigned char>(1 + random() % 128);
    ASSERT_EQ(FindByteBelowInReach(copy.get(), count, limit),
              FindByteBelowPortable(copy.get(), copy.get() + count, limit))
        << "round " << round << ", count " << count << ", limit " << +limit;
  }
}

TEST(ByteScan, EveryFormFindsTheFirstHighByte) {
  std::vector<std::pair<std::string, FindEnd>> forms = {
      {"portable", FindHighBytePortable}, {"chosen", [](const char* n, const char* e) { return FindHighByte(n, e); }}};
#if LEXPAK_HAVE_SSE2
  forms.emplace_back("sse2", FindHighByteSse2);
#endif
  for (const auto& [name, find] : forms) {
    for (const size_t size : Edges) {
      for (const size_t at : Edges) {
        for (const char high : {'\x80', '\xFF'}) {
          const std::string bytes = RunWith(size, at, high);
          const auto copy = ExactCopy(bytes);
          EXPECT_EQ(find(copy.get(), copy.get() + size) - copy.get(), static_cast<std::ptrdiff_t>(std::min(at, size)))
              << name << " size " << size << " at " << at;
        }
      }
    }
  }
}

// The masks by the definition, one byte at a time.
LineMasks MasksByBytes(const std::string& bytes) {
  LineMasks masks;
  for (size_t i = 0; i < 64; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte <= 32) masks.Separators |= uint64_t{1} << i;
    if (byte == '\r') masks.Returns |= uint64_t{1} << i;
    if (byte == '\n') masks.Feeds |= uint64_t{1} << i;
  }
  return masks;
}

TEST(ByteScan, EveryFormMarksTheSeparatorsAndLineEndsOf64Bytes) {
  std::vector<std::pair<std::string, LineMasks (*)(const char*)>> forms = {
      {"portable", LineMasksPortable}, {"chosen", [](const char* at) { return LineMasksOf(at); }}};
#if LEXPAK_HAVE_SSE2
  forms.emplace_back("sse2", LineMasksSse2);
#endif
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"words in CR LF lines", "ABCDEFGH\r\nABCDEFGI\r\nABCDEFGJ\r\nABCDEFGK\r\nABCDEFGL\r\nABCDEFGM\r\nABC"},
      {"the bytes next to 32 and to the line ends",
       std::string("\x20\x21\x0C\x0D\x0E\x09\x0A\x0B\x00\x01\x1F\x7F", 12)},
      {"bytes of 80h or more are no separators", "\x80\x8D\x8A\xA0\xFF\x8A\x0D\x0A\xA0"},
      {"the first and the last byte", std::string("\n") + std::string(62, 'W') + "\r"},
  };
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(64, ' ');
    const char pool[] = {'A', 'z', ' ', '\r', '\n', '\t', '\0', '\x1A', '\x80', '\xA0', '\xFF', '!', '\x8D'};
    for (char& byte : bytes) byte = pool[random() % sizeof pool];
    cases.push_back({"random bytes", bytes});
  }
  for (Case& c : cases) {
    c.bytes.resize(64, 'Q');
    const auto copy = ExactCopy(c.bytes);
    const LineMasks expected = MasksByBytes(c.bytes);
    for (const auto& [name, masks] : forms) {
      const LineMasks got = masks(copy.get());
      EXPECT_EQ(got.Separators, expected.Separators) << name << ": " << c.what;
      EXPECT_EQ(got.Returns, expected.Returns) << name << ": " << c.what;
      EXPECT_EQ(got.Feeds, expected.Feeds) << name << ": " << c.what;
    }
  }
}

}  // namespace
