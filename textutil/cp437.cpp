#include "textutil/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "textutil/utf8.h"

// Written from the code page 437 chart, sixteen bytes to a row.
const char32_t Cp437ToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

struct CodeByte {
  char32_t Code;
  unsigned char Byte;
};

// Bytes 80h to FFh by their characters, sorted, for a search instead of a walk through the
// chart: a UTF-8 word list asks for every accented letter it holds.
const std::array<CodeByte, 128>& HighBytesByCode() {
  static const std::array<CodeByte, 128> sorted = [] {
    std::array<CodeByte, 128> table{};
    for (int b = 0x80; b < 0x100; ++b)
      table[static_cast<size_t>(b - 0x80)] = {Cp437ToUnicode[b], static_cast<unsigned char>(b)};
    std::sort(table.begin(), table.end(), [](CodeByte x, CodeByte y) { return x.Code < y.Code; });
    return table;
  }();
  return sorted;
}

}  // namespace

int UnicodeToCp437High(char32_t code) {
  const auto& table = HighBytesByCode();
  const auto* found =
      std::lower_bound(table.begin(), table.end(), code, [](CodeByte entry, char32_t c) { return entry.Code < c; });
  return found != table.end() && found->Code == code ? found->Byte : -1;
}

int UnicodeToCp437(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  const int high = UnicodeToCp437High(code);
  if (high >= 0) return high;
  for (int b = 1; b < 0x20; ++b) {
    if (Cp437ToUnicode[b] == code) return b;
  }
  return Cp437ToUnicode[0x7F] == code ? 0x7F : -1;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(result, byte < 0x80 ? char32_t{byte} : Cp437ToUnicode[byte]);
  }
  return result;
}

bool Utf8ToCp437(std::string_view text, std::string& target) {
  std::string result;
  result.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const int byte = UnicodeToCp437(NextUtf8(text, at));
    if (byte < 0) return false;
    result += static_cast<char>(byte);
  }
  target = std::move(result);
  return true;
}

namespace {

// Normalization form C, as far as it can end in a character of code page 437. Every such
// character that has a canonical decomposition is a Latin letter and one combining mark, so
// only two things compose to one: a letter and one mark of the table below, and a character
// whose canonical form is a single other character. Anything else that normalization might
// change (a letter with two or more marks, marks in another order, Hangul) ends in at least
// one character that code page 437 lacks whichever way it is composed, so it holds a mark
// either way, and no word or score made from it can differ. This is exactly the observable
// result of full normalization, for a few dozen entries rather than the Unicode tables.
struct Composition {
  char Letter;
  char32_t Mark;
  char32_t Composed;
};

constexpr Composition Compositions[] = {
    {'C', 0x0327, 0x00C7}, {'c', 0x0327, 0x00E7}, {'u', 0x0308, 0x00FC}, {'e', 0x0301, 0x00E9}, {'a', 0x0302, 0x00E2},
    {'a', 0x0308, 0x00E4}, {'a', 0x0300, 0x00E0}, {'a', 0x030A, 0x00E5}, {'e', 0x0302, 0x00EA}, {'e', 0x0308, 0x00EB},
    {'e', 0x0300, 0x00E8}, {'i', 0x0308, 0x00EF}, {'i', 0x0302, 0x00EE}, {'i', 0x0300, 0x00EC}, {'A', 0x0308, 0x00C4},
    {'A', 0x030A, 0x00C5}, {'E', 0x0301, 0x00C9}, {'o', 0x0302, 0x00F4}, {'o', 0x0308, 0x00F6}, {'o', 0x0300, 0x00F2},
    {'u', 0x0302, 0x00FB}, {'u', 0x0300, 0x00F9}, {'y', 0x0308, 0x00FF}, {'O', 0x0308, 0x00D6}, {'U', 0x0308, 0x00DC},
    {'a', 0x0301, 0x00E1}, {'i', 0x0301, 0x00ED}, {'o', 0x0301, 0x00F3}, {'u', 0x0301, 0x00FA}, {'n', 0x0303, 0x00F1},
    {'N', 0x0303, 0x00D1},
};

// Characters whose canonical form is one other character; those that end in code page 437.
// The two combining tone marks stand for the grave and acute accents they are equal to.
char32_t CanonicalSingle(char32_t code) {
  switch (code) {
    case 0x0340:
      return 0x0300;  // combining grave tone mark
    case 0x0341:
      return 0x0301;  // combining acute tone mark
    case 0x037E:
      return 0x003B;  // Greek question mark: the semicolon
    case 0x0387:
      return 0x00B7;  // Greek ano teleia: the middle dot
    case 0x1FEF:
      return 0x0060;  // Greek varia: the grave accent
    case 0x2126:
      return 0x03A9;  // ohm sign: capital omega
    case 0x212A:
      return 0x004B;  // kelvin sign: K
    case 0x212B:
      return 0x00C5;  // angstrom sign: A with ring
    default:
      return code;
  }
}

int Composed(unsigned char letter, char32_t mark) {
  for (const Composition& c : Compositions) {
    if (static_cast<unsigned char>(c.Letter) == letter && c.Mark == mark) return UnicodeToCp437High(c.Composed);
  }
  return -1;
}

}  // namespace

bool Utf8ToCp437Marked(std::string_view text, std::string& bytes, std::vector<size_t>& marks) {
  bytes.clear();
  marks.clear();
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextUtf8(text, at);
    if (code == NotUtf8) return false;
    const char32_t single = CanonicalSingle(code);
    if (single < 0x80) {
      bytes += static_cast<char>(single);
      continue;
    }
    // A mark after the letter it composes with takes the letter's place: the letter was
    // written as itself, an ASCII byte, just before (a mark's stand-in is no letter).
    const int composed = bytes.empty() ? -1 : Composed(static_cast<unsigned char>(bytes.back()), single);
    if (composed >= 0) {
      bytes.back() = static_cast<char>(composed);
      continue;
    }
    const int high = UnicodeToCp437High(single);
    if (high < 0) marks.push_back(bytes.size());
    bytes += static_cast<char>(high < 0 ? Cp437Mark : high);
  }
  return true;
}
