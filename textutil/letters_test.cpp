#include "textutil/letters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Utf8(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

const char* Name(LetterFold fold) {
  switch (fold) {
    case LetterFold::Word:
      return "Word";
    case LetterFold::NoWord:
      return "NoWord";
    case LetterFold::Unusable:
      return "Unusable";
  }
  return "?";
}

TEST(FoldToLetters, ReducesEachWordByTheRules) {
  struct Case {
    const char* what;
    std::string word;
    bool utf8;
    LetterFold fold;
    std::string letters;
  };
  constexpr bool kUtf8 = true, kBytes = false;
  const auto word = LetterFold::Word, none = LetterFold::NoWord, unusable = LetterFold::Unusable;
  const std::vector<Case> cases = {
      {"plain letters are upper-cased", "Zebra", kUtf8, word, "ZEBRA"},
      {"an apostrophe goes", "O'Neil", kUtf8, word, "ONEIL"},
      {"a hyphen goes", "X-ray", kUtf8, word, "XRAY"},
      {"several marks go", "rock'n'roll", kUtf8, word, "ROCKNROLL"},
      {"full stops and commas go", "a.b.,c", kUtf8, word, "ABC"},
      {"an ASCII space goes", "ice cream", kUtf8, word, "ICECREAM"},
      {"a grave accent goes", "crème", kUtf8, word, "CREME"},
      {"a circumflex and an acute go", "abîmé", kUtf8, word, "ABIME"},
      {"a diaeresis goes", "naïve", kUtf8, word, "NAIVE"},
      {"a ring goes", "Åland", kUtf8, word, "ALAND"},
      {"a tilde goes", "año", kUtf8, word, "ANO"},
      {"a letter with two marks", "Ấ", kUtf8, word, "A"},  // U+1EA4: A, circumflex, acute
      {"a decomposed letter", "e\u0301te\u0301", kUtf8, word, "ETE"},
      {"a mark with no letter before it goes", "\u0301e", kUtf8, word, "E"},
      {"the angstrom sign decomposes to Å", "\u212B", kUtf8, word, "A"},
      {"the kelvin sign decomposes to K", "\u212A", kUtf8, word, "K"},
      {"a decomposition to a spelled letter", "\u01FD", kUtf8, word, "AE"},  // ǽ: æ and an acute
      {"ß is spelled SS", "Straße", kUtf8, word, "STRASSE"},
      {"capital ẞ is spelled SS", "STRAẞE", kUtf8, word, "STRASSE"},
      {"æ Æ and ø are spelled", "Ærøæ", kUtf8, word, "AEROAE"},
      {"œ is spelled OE", "œuvre", kUtf8, word, "OEUVRE"},
      {"Œ is spelled OE", "Œil", kUtf8, word, "OEIL"},
      {"Ø is O", "Øst", kUtf8, word, "OST"},
      {"ð and Ð are D", "ðÐ", kUtf8, word, "DD"},
      {"þ and Þ are TH", "þorÞ", kUtf8, word, "THORTH"},
      {"ł and Ł are L", "łŁ", kUtf8, word, "LL"},
      {"đ and Đ are D", "đĐ", kUtf8, word, "DD"},
      {"dotless ı is I", "ıI", kUtf8, word, "II"},
      {"ĳ and Ĳ are IJ", "ĳsĲ", kUtf8, word, "IJSIJ"},
      {"guillemets go", "«mot»", kUtf8, word, "MOT"},
      {"a typographic apostrophe goes", "l’été", kUtf8, word, "LETE"},
      {"an ellipsis goes", "so…", kUtf8, word, "SO"},
      {"a no-break space goes", "a\u00A0b", kUtf8, word, "AB"},
      {"an ideographic space goes", "a\u3000b", kUtf8, word, "AB"},
      {"a soft hyphen goes", "syl\u00ADla\u00ADble", kUtf8, word, "SYLLABLE"},
      {"a zero-width joiner goes", "a\u200Db", kUtf8, word, "AB"},
      {"a stray byte order mark goes", "\uFEFFword", kUtf8, word, "WORD"},
      {"the empty word", "", kUtf8, none, ""},
      {"only punctuation", "'-'", kUtf8, none, ""},
      {"only an ellipsis", "…", kUtf8, none, ""},
      {"only a lone mark", "\u0301", kUtf8, none, ""},
      {"only a soft hyphen", "\u00AD", kUtf8, none, ""},
      {"a digit", "R2D2", kUtf8, unusable, ""},
      {"an ASCII symbol", "a+b", kUtf8, unusable, ""},
      {"an ASCII control", "a\x01", kUtf8, unusable, ""},
      {"Greek letters", "αβγ", kUtf8, unusable, ""},
      {"a trade mark sign", "café™", kUtf8, unusable, ""},
      {"the fi ligature, a compatibility form", "\uFB01n", kUtf8, unusable, ""},
      {"a full-width letter, a compatibility form", "\uFF21", kUtf8, unusable, ""},
      {"the micro sign, a compatibility form", "\u00B5m", kUtf8, unusable, ""},
      {"an ideograph", "\u4E00", kUtf8, unusable, ""},
      {"a Hangul syllable", "\uAC00", kUtf8, unusable, ""},
      {"an unassigned code point", "a\u0378", kUtf8, unusable, ""},
      {"a private use character", "\uE000", kUtf8, unusable, ""},
      {"a character past the BMP", "\U0001F600", kUtf8, unusable, ""},
      {"a letter past the BMP", "\U0001D400", kUtf8, unusable, ""},  // mathematical bold A
      {"UTF-8 cut short", "ab\xC3", kUtf8, unusable, ""},
      {"a lone continuation byte", "a\x80", kUtf8, unusable, ""},
      {"an overlong form", "\xC1\x81", kUtf8, unusable, ""},
      {"an encoded surrogate", "\xED\xA0\x80", kUtf8, unusable, ""},
      {"a code past U+10FFFF", "\xF4\x90\x80\x80", kUtf8, unusable, ""},
      {"bytes: 82h is é", "caf\x82", kBytes, word, "CAFE"},
      {"bytes: E1h is ß",
       "Stra\xE1"
       "e",
       kBytes, word, "STRASSE"},
      {"bytes: 91h and 92h are æ and Æ", "\x91\x92", kBytes, word, "AEAE"},
      {"bytes: the accented capitals", "\x8E\x8F\x90\x99\x9A\xA5", kBytes, word, "AAEOUN"},
      {"bytes: guillemets, ¡ and ¿ go",
       "\xAE"
       "a\xAF\xAD\xA8",
       kBytes, word, "A"},
      {"bytes: FFh is a no-break space",
       "a\xFF"
       "b",
       kBytes, word, "AB"},
      {"bytes: FAh is a middle dot", "l\xFAl", kBytes, word, "LL"},
      {"bytes: plain ASCII", "O'Neil", kBytes, word, "ONEIL"},
      {"bytes: nothing left", "\xAE\xAF", kBytes, none, ""},
      {"bytes: 9Bh is a cent sign", "\x9B", kBytes, unusable, ""},
      {"bytes: E6h is the micro sign", "\xE6", kBytes, unusable, ""},
      {"bytes: E0h is α", "\xE0", kBytes, unusable, ""},
      {"bytes: box drawing", "a\xC4", kBytes, unusable, ""},
      {"bytes: 15h is a control, not §", "a\x15", kBytes, unusable, ""},
      {"bytes: UTF-8 read byte for byte", "caf\xC3\xA9", kBytes, unusable, ""},
  };
  std::string letters = "left over";
  for (const Case& c : cases) {
    const LetterFold fold = FoldToLetters(c.word, c.utf8, letters);
    EXPECT_EQ(Name(fold), std::string(Name(c.fold))) << c.what;
    EXPECT_EQ(letters, c.letters) << c.what;
  }
}

TEST(FoldToLetters, DropsEveryKindOfCombiningMarkAndSeparator) {
  struct Case {
    const char* what;
    std::string word;
    LetterFold fold;
    std::string letters;
  };
  const auto word = LetterFold::Word, none = LetterFold::NoWord, unusable = LetterFold::Unusable;
  const std::vector<Case> cases = {
      {"a spacing mark (Mc) goes", "a\u0903b", word, "AB"},                 // Devanagari visarga
      {"a spacing mark past the BMP goes", "a\U00011000b", word, "AB"},     // Brahmi candrabindu
      {"a spacing mark new in Unicode 15 goes", "a\U00011F03", word, "A"},  // Kawi visarga
      {"an enclosing mark (Me) goes", "cafe\u20DD", word, "CAFE"},
      {"an enclosing mark between letters goes", "a\u0488b", word, "AB"},
      {"a line separator (Zl) goes", "ice\u2028cream", word, "ICECREAM"},
      {"a paragraph separator (Zp) goes", "ice\u2029cream", word, "ICECREAM"},
      {"only a spacing mark", "\u0903", none, ""},
      {"only an enclosing mark", "\u20DD", none, ""},
      {"only separators", "\u2028\u2029", none, ""},
      // A mark goes on its own; it neither takes the character before it along nor makes it usable.
      {"a keycap mark on a digit", "1\u20E3", unusable, ""},
      {"a symbol whose decomposition ends in a spacing mark", "\U0001D15E", unusable, ""},  // half note
  };
  std::string letters = "left over";
  for (const Case& c : cases) {
    const LetterFold fold = FoldToLetters(c.word, true, letters);
    EXPECT_EQ(Name(fold), std::string(Name(c.fold))) << c.what;
    EXPECT_EQ(letters, c.letters) << c.what;
  }
}

// Runs command through the shell with its standard output in output; false when it failed.
bool RunToText(const std::string& command, std::string& output) {
  std::random_device random;
  const fs::path file = fs::temp_directory_path() / ("lexpak_letters_" + std::to_string(random()) + ".txt");
  const int status = std::system((command + " > \"" + file.string() + "\"").c_str());
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  fs::remove(file);
  output = text.str();
  return status == 0;
}

bool HavePython() {
#ifdef _WIN32
  return false;  // the models run on the POSIX build, where the generator does
#else
  return std::system("python3 -c 'import unicodedata' >/dev/null 2>&1") == 0;
#endif
}

TEST(FoldToLetters, AgreesWithPythonsNormalizationOnEveryCharacter) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  std::string model;
  ASSERT_TRUE(RunToText("python3 " LEXPAK_SOURCE_DIR "/testing/letters_model.py", model));
  std::istringstream lines(model);
  std::string code_hex, expected, letters;
  size_t compared = 0, disagreed = 0;
  while (lines >> code_hex >> expected) {
    const char32_t code = static_cast<char32_t>(std::stoul(code_hex, nullptr, 16));
    const LetterFold fold = FoldToLetters(Utf8(code), true, letters);
    const std::string got = fold == LetterFold::Unusable ? "!" : fold == LetterFold::NoWord ? "-" : letters;
    ++compared;
    if (got != expected && ++disagreed <= 20) ADD_FAILURE() << "U+" << code_hex << ": " << got << ", not " << expected;
  }
  EXPECT_EQ(disagreed, 0u);
  // Python 3.11 knows Unicode 14: far more than this many characters.
  EXPECT_GT(compared, 280000u);
}

TEST(FoldToLetters, TableIsWhatTheGeneratorMakesNow) {
  const char* const unicode_data = "/usr/share/unicode/UnicodeData.txt";
  if (!fs::exists(unicode_data)) GTEST_SKIP() << "no " << unicode_data;
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the generator";
  std::string generated;
  ASSERT_TRUE(RunToText(std::string("python3 " LEXPAK_SOURCE_DIR "/scripts/make_letter_table --unicode-data ") +
                            unicode_data + " --output -",
                        generated));
  std::ifstream in(LEXPAK_SOURCE_DIR "/textutil/letter_table.inc", std::ios::binary);
  std::ostringstream committed;
  committed << in.rdbuf();
  EXPECT_TRUE(generated == committed.str()) << "textutil/letter_table.inc is stale: run scripts/make_letter_table";
}

}  // namespace
