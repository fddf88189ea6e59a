#include "textutil/word_query.h"

#include <algorithm>
#include <cstring>

#include "textutil/cp437.h"
#include "textutil/upper_intl_map.h"

namespace {

// The query's text as code page 437 bytes, read as a list's line is; "" or what is wrong.
std::string QueryBytes(std::string_view text, std::string& bytes) {
  std::vector<size_t> marks;
  if (!Utf8ToCp437Marked(text, bytes, marks)) {
    bytes.assign(text);  // no UTF-8: byte for byte
    return "";
  }
  if (!marks.empty()) return "character " + std::to_string(marks.front() + 1) + " is one code page 437 lacks";
  return "";
}

unsigned char Upper(unsigned char byte) {
  char c = static_cast<char>(byte);
  UpperIntlInto(&c, 1, &c);
  return static_cast<unsigned char>(c);
}

// One element of a pattern: the bytes it takes, or a star.
struct Element {
  bool Star = false;
  bool Takes[256] = {};
};

// The bytes of a set from the byte after its "[" on; moves at past its "]". "" or what is wrong.
std::string ReadSet(const std::string& pattern, size_t& at, Element& element) {
  const size_t open = at;  // the "[" itself is at open - 1
  bool negated = false;
  if (at < pattern.size() && (pattern[at] == '^' || pattern[at] == '!')) {
    negated = true;
    ++at;
  }
  bool any = false;
  for (;;) {
    if (at >= pattern.size()) return "the \"[\" at character " + std::to_string(open) + " is never closed";
    unsigned char first = static_cast<unsigned char>(pattern[at]);
    if (first == ']') break;
    if (first == '\\') {
      if (++at >= pattern.size()) return "the \"\\\" at character " + std::to_string(at) + " ends the pattern";
      first = static_cast<unsigned char>(pattern[at]);
    }
    ++at;
    unsigned char last = first;
    const size_t from = at;  // past the range's first character: its place counted from 1
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      at += 1;
      last = static_cast<unsigned char>(pattern[at]);
      if (last == '\\') {
        if (++at >= pattern.size()) return "the \"\\\" at character " + std::to_string(at) + " ends the pattern";
        last = static_cast<unsigned char>(pattern[at]);
      }
      ++at;
      if (last < first) return "the range at character " + std::to_string(from) + " runs backwards";
    }
    for (unsigned byte = first; byte <= last; ++byte) element.Takes[byte] = true;
    any = true;
  }
  ++at;  // the "]"
  if (!any) return "the set at character " + std::to_string(open) + " is empty";
  // Compared as the packer upper-cases: a byte a set takes takes its capital too.
  bool cased[256] = {};
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (element.Takes[byte]) cased[Upper(static_cast<unsigned char>(byte))] = true;
  }
  for (unsigned byte = 0; byte < 256; ++byte) element.Takes[byte] = (element.Takes[byte] || cased[byte]) != negated;
  return "";
}

void SetBit(std::vector<uint64_t>& bits, size_t bit) { bits[bit / 64] |= uint64_t{1} << (bit % 64); }
bool HasBit(const uint64_t* bits, size_t bit) { return (bits[bit / 64] >> (bit % 64) & 1) != 0; }

// The state with each star's element also past it: a star may take nothing.
void PassStars(const WordQuery& query, uint64_t* state) {
  // Stars in a row are one star, so one step past each is enough.
  uint64_t carry = 0;
  for (size_t chunk = 0; chunk < query.Chunks; ++chunk) {
    const uint64_t stars = state[chunk] & query.Stars[chunk];
    const uint64_t moved = (stars << 1) | carry;
    carry = stars >> 63;
    state[chunk] |= moved;
  }
}

bool Empty(const uint64_t* state, size_t chunks) {
  for (size_t chunk = 0; chunk < chunks; ++chunk) {
    if (state[chunk] != 0) return false;
  }
  return true;
}

}  // namespace

std::string ReadMatchPattern(std::string_view text, WordQuery& query) {
  if (text.empty()) return "the pattern is empty";
  std::string pattern;
  if (std::string why = QueryBytes(text, pattern); !why.empty()) return why;
  std::vector<Element> elements;
  for (size_t at = 0; at < pattern.size();) {
    const auto byte = static_cast<unsigned char>(pattern[at++]);
    Element element;
    if (byte == '*') {
      if (!elements.empty() && elements.back().Star) continue;  // a run of stars is one
      element.Star = true;
    } else if (byte == '?') {
      std::fill(std::begin(element.Takes), std::end(element.Takes), true);
    } else if (byte == '[') {
      if (std::string why = ReadSet(pattern, at, element); !why.empty()) return why;
    } else if (byte == ']') {
      return "the \"]\" at character " + std::to_string(at) + " closes no set";
    } else {
      unsigned char literal = byte;
      if (byte == '\\') {
        if (at >= pattern.size()) return "the \"\\\" at character " + std::to_string(at) + " ends the pattern";
        literal = static_cast<unsigned char>(pattern[at++]);
      }
      element.Takes[Upper(literal)] = true;
    }
    elements.push_back(element);
  }
  query.Pattern = true;
  query.Elements = elements.size();
  query.Chunks = (elements.size() + 1 + 63) / 64;
  query.Takes.assign(256, std::vector<uint64_t>(query.Chunks, 0));
  query.Stars.assign(query.Chunks, 0);
  query.Fixed = 0;
  query.Starred = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].Star) {
      SetBit(query.Stars, i);
      query.Starred = true;
      // A star takes any byte and stays where it is.
      for (unsigned byte = 0; byte < 256; ++byte) SetBit(query.Takes[byte], i);
      continue;
    }
    ++query.Fixed;
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (elements[i].Takes[byte]) SetBit(query.Takes[byte], i);
    }
  }
  query.Start.assign(query.Chunks, 0);
  SetBit(query.Start, 0);
  PassStars(query, query.Start.data());
  return "";
}

std::string ReadAnagramLetters(std::string_view text, WordQuery& query) {
  if (text.empty()) return "the letters are empty";
  std::string letters;
  if (std::string why = QueryBytes(text, letters); !why.empty()) return why;
  query.Anagram = true;
  std::fill(std::begin(query.Letters), std::end(query.Letters), 0);
  query.Blanks = 0;
  for (const char c : letters) {
    if (c == '?') {
      ++query.Blanks;
    } else {
      ++query.Letters[Upper(static_cast<unsigned char>(c))];
    }
  }
  query.AnagramLength = letters.size();
  return "";
}

bool FitsLength(const WordQuery& query, size_t length) {
  if (query.Anagram && length != query.AnagramLength) return false;
  if (query.Pattern && (query.Starred ? length < query.Fixed : length != query.Fixed)) return false;
  return true;
}

std::string QueryLengths(const WordQuery& query) {
  if (query.Anagram) return std::to_string(query.AnagramLength);
  return std::to_string(query.Fixed) + (query.Starred ? " or more" : "");
}

void StartWords(WordQuery& query, size_t length) {
  query.States.assign((length + 1) * std::max<size_t>(query.Chunks, 1), 0);
  if (query.Pattern) std::copy(query.Start.begin(), query.Start.end(), query.States.begin());
  query.Left.assign(query.Letters, query.Letters + 256);
  query.Left.push_back(query.Blanks);
  query.UsedBlank.assign(length, 0);
  query.Word.assign(length, '\0');
  query.Tested = 0;
  query.DeadAfter = SIZE_MAX;
}

bool FitsWord(WordQuery& query, const char* word, size_t size, size_t shared) {
  const size_t length = query.Word.size();
  if (size > length) return false;  // no word of a file of this length is longer
  shared = std::min({shared, query.Tested, size});
  // The anagram's letters back as they were after the shared characters.
  if (query.Anagram) {
    int32_t& blanks = query.Left[256];
    for (size_t at = query.Tested; at > shared; --at) {
      if (query.UsedBlank[at - 1] != 0) {
        ++blanks;
      } else {
        ++query.Left[static_cast<unsigned char>(query.Word[at - 1])];
      }
    }
  }
  const size_t chunks = query.Chunks;
  query.DeadAfter = SIZE_MAX;
  for (size_t at = shared; at < size; ++at) {
    const auto byte = static_cast<unsigned char>(word[at]);
    query.Word[at] = static_cast<char>(byte);
    bool dead = false;
    if (query.Pattern) {
      const uint64_t* before = query.States.data() + at * chunks;
      uint64_t* after = query.States.data() + (at + 1) * chunks;
      const uint64_t* takes = query.Takes[byte].data();
      uint64_t carry = 0;
      // An element that takes the byte moves on one; a star also stays.
      for (size_t chunk = 0; chunk < chunks; ++chunk) {
        const uint64_t took = before[chunk] & takes[chunk];
        after[chunk] = (took << 1) | carry | (before[chunk] & query.Stars[chunk]);
        carry = took >> 63;
      }
      PassStars(query, after);
      dead = Empty(after, chunks);
    }
    // The anagram's letter is taken last, so that a character that fails takes none.
    if (query.Anagram && !dead) {
      int32_t& left = query.Left[byte];
      if (left > 0) {
        --left;
        query.UsedBlank[at] = 0;
      } else if (query.Left[256] > 0) {
        --query.Left[256];
        query.UsedBlank[at] = 1;
      } else {
        dead = true;
      }
    }
    if (dead) {
      // No letter was taken: the letters stand as after the characters before.
      query.Tested = at;
      query.DeadAfter = at + 1;
      return false;
    }
  }
  query.Tested = size;
  if (query.Anagram && size != query.AnagramLength) return false;
  return !query.Pattern || HasBit(query.States.data() + size * chunks, query.Elements);
}
