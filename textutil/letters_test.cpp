/*
 * Checks the folding of words to grid letters and the reading of language names, first against
 * tables written by hand and then against outside references. The hand tables run in one process
 * and need nothing installed. The later tests run python3 scripts through the shell, read back
 * what they print and compare it with what the code gives, or with a committed table byte for
 * byte; they skip when python3, a word list or the Unicode data is absent. In the scripts' rows
 * "!" stands for an unusable word and "-" for one with no letters left, and letters of 80h and up
 * are written \xHH.
 */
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

// Picks the shortest form by the size of the code and fills the bytes from the top bits down:
// U+00E9 gives C0h | 3 and 80h | 29h, so C3 A9, and U+4E00 gives E4 B8 80. Nothing is checked, so
// a surrogate or a code past U+10FFFF would come out as bytes that FoldToLetters calls unusable.
std::string Utf8(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    // The mask is needed from three bytes on: code >> 6 still holds the bits already written to
    // the lead byte, and without it they would spill into the 80h marker. In the two-byte form the
    // lead byte takes code >> 6 whole, which is at most 1Fh.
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

// Turns a result into text so that a failed comparison prints a word instead of a number. The
// switch has no default, which lets a compiler warn when an enumerator is added; the "?" after it
// is reached only by a value that is no enumerator.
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
    // Built from a literal up to its first zero byte, so a case holding U+0000 would need another
    // constructor. With utf8 set, the accented literals must reach the program as UTF-8.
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
  // One string serves the whole table and starts out filled, so each case also shows that the call
  // replaces what was there. The unusable and empty cases would otherwise pass with letters left
  // from the case before.
  std::string letters = "left over";
  for (const Case& c : cases) {
    const LetterFold fold = FoldToLetters(c.word, c.utf8, letters);
    // One side is made a std::string so that EXPECT_EQ compares the characters; between two const
    // char pointers it would compare addresses.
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

TEST(GridLanguage, IsReadFromItsTwoLetterCode) {
  struct Case {
    const char* name;
    bool known;
    // Looked at only when known is true; for an unknown name the expected value is the one the
    // variable had before the call.
    GridLanguage language;
  };
  const std::vector<Case> cases = {
      {"de", true, GridLanguage::German},   {"es", true, GridLanguage::Spanish}, {"sv", true, GridLanguage::Swedish},
      {"fi", true, GridLanguage::Swedish},  {"", false, GridLanguage::None},     {"DE", false, GridLanguage::None},
      {"de-DE", false, GridLanguage::None}, {"deu", false, GridLanguage::None},  {"d", false, GridLanguage::None},
      {"sv ", false, GridLanguage::None},   {"en", false, GridLanguage::None},   {"none", false, GridLanguage::None},
      {"fr", false, GridLanguage::None},
  };
  for (const Case& c : cases) {
    // From two languages before, so that a name read tells from one left as it was.
    for (const GridLanguage before : {GridLanguage::None, GridLanguage::Spanish}) {
      // Each starting value catches what the other hides. A call for "es" that wrote nothing would
      // go unseen from Spanish but shows from None; a call for "fr" that wrongly stored None would
      // go unseen from None but shows from Spanish.
      GridLanguage language = before;
      EXPECT_EQ(ReadGridLanguage(c.name, language), c.known) << '"' << c.name << '"';
      EXPECT_EQ(language, c.known ? c.language : before) << '"' << c.name << '"';
    }
  }
}

// The letters with each byte of 80h and up written \xHH, as the model writes them.
std::string Escaped(std::string_view letters) {
  std::string text;
  for (const char byte : letters) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      text += byte;
    } else {
      // A5h becomes \xA5: the high half, 10, picks 'A' and the low half picks '5'. The digits must
      // be capitals, because the result is compared as text with the model's output. A fold never
      // yields a backslash, so an escape cannot be mistaken for letters.
      const char* const digits = "0123456789ABCDEF";
      text += "\\x";
      text += digits[value >> 4];
      text += digits[value & 0xF];
    }
  }
  return text;
}

// word is in the encoding utf8 selects, but letters is in code page 437 bytes either way: Ñ is
// expected as the single byte A5h even when the word came as UTF-8. letters must be empty unless
// fold is Word.
struct LanguageCase {
  const char* what;
  std::string word;
  bool utf8;
  LetterFold fold;
  std::string letters;
};

// Runs the cases through the overload that takes a language, with one string carried from case to
// case as in the tables above. Both sides are escaped before they are compared, so a failure
// prints \x99 and not a raw byte that is no valid UTF-8.
void ExpectLanguageCases(GridLanguage language, const std::vector<LanguageCase>& cases) {
  std::string letters = "left over";
  for (const LanguageCase& c : cases) {
    const LetterFold fold = FoldToLetters(c.word, c.utf8, letters, language);
    EXPECT_EQ(Name(fold), std::string(Name(c.fold))) << c.what;
    EXPECT_EQ(Escaped(letters), Escaped(c.letters)) << c.what;
  }
}

constexpr bool kAsUtf8 = true, kAsBytes = false;
constexpr LetterFold kWord = LetterFold::Word;

TEST(FoldToLetters, SpellsGermanUmlautsOut) {
  // Many cases turn on the order form C gives the marks. For ä with a dot below, the run is
  // diaeresis, dot; the dot has the lower class, so it composes first to ạ, which takes no
  // diaeresis, and the word folds to A. In o, diaeresis, overline, diaeresis, the first mark makes
  // ö, the overline composes with nothing and blocks the second diaeresis, and ö stays: OE. A mark
  // of a lower class that composes with nothing, such as U+0316, blocks nothing above it, so u
  // still becomes ü.
  const std::vector<LanguageCase> cases = {
      {"capitals", "MÜLLER", kAsUtf8, kWord, "MUELLER"},
      {"small letters", "müller", kAsUtf8, kWord, "MUELLER"},
      {"all six", "äöüÄÖÜ", kAsUtf8, kWord, "AEOEUEAEOEUE"},
      {"decomposed", "Mu\u0308ller", kAsUtf8, kWord, "MUELLER"},
      {"decomposed capitals", "A\u0308RGER O\u0308L", kAsUtf8, kWord, "AERGEROEL"},
      {"ß as ever", "Größe", kAsUtf8, kWord, "GROESSE"},
      {"other accents go", "Café crème", kAsUtf8, kWord, "CAFECREME"},
      {"Swedish å is A", "Åland", kAsUtf8, kWord, "ALAND"},
      {"Spanish ñ is N", "año", kAsUtf8, kWord, "ANO"},
      {"ǟ is not ä", "\u01DF", kAsUtf8, kWord, "A"},
      {"a macron after ä makes ǟ", "a\u0308\u0304", kAsUtf8, kWord, "A"},
      {"a macron after precomposed ä makes ǟ", "ä\u0304", kAsUtf8, kWord, "A"},
      {"an acute composes with a first", "a\u0301\u0308", kAsUtf8, kWord, "A"},
      {"an overline, of the same class, blocks the diaeresis", "a\u0305\u0308", kAsUtf8, kWord, "A"},
      {"as does a second one that stays", "o\u0308\u0305\u0308", kAsUtf8, kWord, "OE"},
      {"a dot below composes with a first", "a\u0323\u0308", kAsUtf8, kWord, "A"},
      {"a dot below after ä is put before it", "ä\u0323", kAsUtf8, kWord, "A"},
      {"a horn composes with u first", "u\u031B\u0308", kAsUtf8, kWord, "U"},
      {"a tilde makes õ, then ṏ", "o\u0303\u0308", kAsUtf8, kWord, "O"},
      {"U+0344 is a diaeresis and an acute: ǘ", "u\u0344", kAsUtf8, kWord, "U"},
      {"U+0341 is an acute: ǘ", "u\u0308\u0341", kAsUtf8, kWord, "U"},
      {"an acute that composes with neither stays beside ö", "o\u0308\u0301", kAsUtf8, kWord, "OE"},
      {"a lower class that composes with nothing lets the diaeresis by", "u\u0316\u0308", kAsUtf8, kWord, "UE"},
      {"a cedilla, no composition with A, lets it by as well", "\u00C4\u0327", kAsUtf8, kWord, "AE"},
      {"an ogonek composes with A first", "A\u0328\u0308", kAsUtf8, kWord, "A"},
      {"the grapheme joiner is a starter: it blocks", "a\u034F\u0308", kAsUtf8, kWord, "A"},
      {"U+0F73 decomposes to two marks: the run goes on", "a\u0F73\u0308", kAsUtf8, kWord, "AE"},
      {"a mark before the letter", "\u0308a", kAsUtf8, kWord, "A"},
      {"a word of the decomposed letter alone", "U\u0308", kAsUtf8, kWord, "UE"},
      {"a digit stays unusable", "Größe2", kAsUtf8, LetterFold::Unusable, ""},
      {"UTF-8 cut short after the letter", "u\u0308\xCC", kAsUtf8, LetterFold::Unusable, ""},
      {"only marks", "\u0308\u0301", kAsUtf8, LetterFold::NoWord, ""},
      {"bytes: capitals",
       "M\x9A"
       "LLER",
       kAsBytes, kWord, "MUELLER"},
      {"bytes: all six", "\x84\x94\x81\x8E\x99\x9A", kAsBytes, kWord, "AEOEUEAEOEUE"},
      {"bytes: ß as ever",
       "Stra\xE1"
       "e",
       kAsBytes, kWord, "STRASSE"},
      {"bytes: å and ñ fold", "\x86\xA4", kAsBytes, kWord, "AN"},
  };
  ExpectLanguageCases(GridLanguage::German, cases);
}

TEST(FoldToLetters, KeepsTheSpanishEnyeAsALetter) {
  // ñ must come out as one byte, so that "niño" fills four cells and not five. The blocked cases
  // differ in how they fail: n with a diaeresis has no composite and the diaeresis, of the tilde's
  // own class, stops the tilde; a cedilla has a lower class and does compose, giving ņ, which then
  // takes no tilde. Both end as a plain N.
  const std::vector<LanguageCase> cases = {
      {"small letter", "año", kAsUtf8, kWord, "A\xA5O"},
      {"capital", "AÑO", kAsUtf8, kWord, "A\xA5O"},
      {"decomposed", "an\u0303o", kAsUtf8, kWord, "A\xA5O"},
      {"decomposed capital", "N\u0303", kAsUtf8, kWord, "\xA5"},
      {"one letter of the word's length", "niño", kAsUtf8, kWord, "NI\xA5O"},
      {"other accents go", "canción", kAsUtf8, kWord, "CANCION"},
      {"the diaeresis goes", "pingüino", kAsUtf8, kWord, "PINGUINO"},
      {"German ö is O", "Köln", kAsUtf8, kWord, "KOLN"},
      {"an acute composes with n first", "n\u0301\u0303", kAsUtf8, kWord, "N"},
      {"a diaeresis, of the same class, blocks the tilde", "n\u0308\u0303", kAsUtf8, kWord, "N"},
      {"a dot below composes with n first", "n\u0323\u0303", kAsUtf8, kWord, "N"},
      {"a dot below after ñ is put before it", "ñ\u0323", kAsUtf8, kWord, "N"},
      {"a cedilla composes with n first", "n\u0327\u0303", kAsUtf8, kWord, "N"},
      {"a class below that composes with nothing lets the tilde by", "n\u0316\u0303", kAsUtf8, kWord, "\xA5"},
      {"an acute after ñ stays beside it", "n\u0303\u0301", kAsUtf8, kWord, "\xA5"},
      {"bytes: small letter", "a\xA4o", kAsBytes, kWord, "A\xA5O"},
      {"bytes: capital", "A\xA5O", kAsBytes, kWord, "A\xA5O"},
      {"bytes: ü and á fold", "\x81\xA0", kAsBytes, kWord, "UA"},
  };
  ExpectLanguageCases(GridLanguage::Spanish, cases);
}

TEST(FoldToLetters, KeepsTheSwedishAndFinnishLetters) {
  // A second mark matters only if it composes. An acute after å makes ǻ, another character, so the
  // letter falls back to A; a diaeresis after å has no composite and is dropped, so Å stays as
  // 8Fh. The Ångström sign is taken apart into A and a ring and put together again as Å, which is
  // how it comes to be kept.
  const std::vector<LanguageCase> cases = {
      {"small letters", "smörgåsbord", kAsUtf8, kWord, "SM\x99RG\x8FSBORD"},
      {"capitals", "SMÖRGÅSBORD", kAsUtf8, kWord, "SM\x99RG\x8FSBORD"},
      {"decomposed", "smo\u0308rga\u030Asbord", kAsUtf8, kWord, "SM\x99RG\x8FSBORD"},
      {"all six", "åäöÅÄÖ", kAsUtf8, kWord, "\x8F\x8E\x99\x8F\x8E\x99"},
      {"decomposed capitals", "A\u030AA\u0308O\u0308", kAsUtf8, kWord, "\x8F\x8E\x99"},
      {"the Ångström sign is Å", "\u212B", kAsUtf8, kWord, "\x8F"},
      {"the Ångström sign with an acute is Ǻ", "\u212B\u0301", kAsUtf8, kWord, "A"},
      {"an acute after å makes ǻ", "a\u030A\u0301", kAsUtf8, kWord, "A"},
      {"ǟ is not ä", "\u01DF", kAsUtf8, kWord, "A"},
      {"an overline, of the same class, blocks the ring", "A\u0305\u030A", kAsUtf8, kWord, "A"},
      {"a ring after ä is blocked", "a\u0308\u030A", kAsUtf8, kWord, "\x8E"},
      {"a diaeresis after å is blocked", "a\u030A\u0308", kAsUtf8, kWord, "\x8F"},
      {"a dot below composes with o first", "o\u0323\u0308", kAsUtf8, kWord, "O"},
      {"other accents go", "café", kAsUtf8, kWord, "CAFE"},
      {"German ü is U", "Müller", kAsUtf8, kWord, "MULLER"},
      {"Spanish ñ is N", "año", kAsUtf8, kWord, "ANO"},
      {"a digit stays unusable", "smör2", kAsUtf8, LetterFold::Unusable, ""},
      {"bytes: small letters", "sm\x94rg\x86sbord", kAsBytes, kWord, "SM\x99RG\x8FSBORD"},
      {"bytes: all six", "\x86\x84\x94\x8F\x8E\x99", kAsBytes, kWord, "\x8F\x8E\x99\x8F\x8E\x99"},
      {"bytes: ü and é fold", "\x81\x82", kAsBytes, kWord, "UE"},
  };
  ExpectLanguageCases(GridLanguage::Swedish, cases);
  // Finnish has no enumerator of its own, so its language is obtained by name, which ties the name
  // to the letters it keeps. The assertion stops the test on a failed read, since the variable
  // would still be None and the fold would then fail with a misleading plain A.
  GridLanguage finnish = GridLanguage::None;
  ASSERT_TRUE(ReadGridLanguage("fi", finnish));
  ExpectLanguageCases(finnish, {{"Finnish", "Hämäläinen", kAsUtf8, kWord, "H\x8EM\x8EL\x8EINEN"}});
}

TEST(FoldToLetters, NoLanguageFoldsAsEver) {
  const std::vector<LanguageCase> cases = {
      {"German", "MÜLLER", kAsUtf8, kWord, "MULLER"},
      {"decomposed", "Mu\u0308ller", kAsUtf8, kWord, "MULLER"},
      {"Spanish", "año", kAsUtf8, kWord, "ANO"},
      {"Swedish", "smörgåsbord", kAsUtf8, kWord, "SMORGASBORD"},
      {"the Ångström sign", "\u212B", kAsUtf8, kWord, "A"},
      {"a mark alone", "\u0308", kAsUtf8, LetterFold::NoWord, ""},
      {"bytes", "sm\x94rg\x86sbord\xA4\x9A", kAsBytes, kWord, "SMORGASBORDNU"},
  };
  ExpectLanguageCases(GridLanguage::None, cases);
  // The table is checked against fixed letters first, and then each word goes through both
  // overloads into separate strings. That second pass holds the two together: a change to one
  // overload's rules alone shows here.
  std::string expected, letters;
  for (const LanguageCase& c : cases) {
    const LetterFold fold = FoldToLetters(c.word, c.utf8, expected);
    EXPECT_EQ(FoldToLetters(c.word, c.utf8, letters, GridLanguage::None), fold) << c.what;
    EXPECT_EQ(letters, expected) << c.what;
  }
}

// Runs command through the shell with its standard output in output; false when it failed.
bool RunToText(const std::string& command, std::string& output) {
  // The random number keeps test processes that run at the same time from writing to one another's
  // file.
  std::random_device random;
  const fs::path file = fs::temp_directory_path() / ("lexpak_letters_" + std::to_string(random()) + ".txt");
  const int status = std::system((command + " > \"" + file.string() + "\"").c_str());
  // Binary mode keeps line ends as the command wrote them; the generator tests compare the text
  // byte for byte.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The file must be closed before it is removed, because Windows does not delete a file that is
  // still open this way.
  in.close();
  fs::remove(file);
  // Set even when the command failed, so a caller must check the result before it uses the text.
  output = text.str();
  return status == 0;
}

bool HavePython() {
#ifdef _WIN32
  return false;  // the models run on the POSIX build, where the generator does
#else
  // The import makes the status cover the module as well as the interpreter: the shell returns
  // nonzero when either is absent. Both output streams are discarded so that a skipped test leaves
  // no error text behind.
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
  // Each row is two fields parted by white space, the code point in hex and the expected letters.
  // A result with no letters has to be written as "-", for an empty field would shift the reading
  // of the rows after it.
  while (lines >> code_hex >> expected) {
    const char32_t code = static_cast<char32_t>(std::stoul(code_hex, nullptr, 16));
    const LetterFold fold = FoldToLetters(Utf8(code), true, letters);
    const std::string got = fold == LetterFold::Unusable ? "!" : fold == LetterFold::NoWord ? "-" : letters;
    ++compared;
    // The count goes up for each mismatch, but only the first twenty are reported one by one, so
    // that a broken table does not print many thousands of failures.
    if (got != expected && ++disagreed <= 20) ADD_FAILURE() << "U+" << code_hex << ": " << got << ", not " << expected;
  }
  // Gives the full number of mismatches, beyond the twenty shown. The lower bound on compared that
  // follows keeps a script that printed little or nothing from passing as full agreement.
  EXPECT_EQ(disagreed, 0u);
  // Python 3.11 knows Unicode 14: far more than this many characters.
  EXPECT_GT(compared, 280000u);
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Takes two digits for each byte, so "C3A9" gives the two bytes of é. A lone last digit is left
  // out by the bound i + 1, and text that is not hex makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Folds each word the model printed ("utf8" or "cp437", the word in hex, its form D in hex or
// "-", the model's result) in language, and fails on each that the code folds otherwise, or
// whose form D it folds other than the word; the number of words in compared.
void ExpectModelsFolds(const std::string& arguments, GridLanguage language, size_t& compared) {
  std::string model;
  // A failed assertion leaves this function but not the test that called it, and needs a void
  // return type, which is why the count goes out through a parameter. compared is then untouched;
  // callers start it at 0, so their lower bound fails too.
  ASSERT_TRUE(RunToText("python3 " LEXPAK_SOURCE_DIR "/testing/letters_model.py " + arguments, model)) << arguments;
  std::istringstream lines(model);
  std::string kind, word_hex, nfd_hex, expected, letters;
  size_t disagreed = 0;
  // Gives the fold in the model's notation. It returns a string of its own while the captured
  // letters are overwritten by each call, so the first result of a row is still intact when the
  // second is made.
  const auto result = [&](const std::string& word, bool utf8) {
    const LetterFold fold = FoldToLetters(word, utf8, letters, language);
    return fold == LetterFold::Unusable ? "!" : fold == LetterFold::NoWord ? "-" : Escaped(letters);
  };
  compared = 0;
  while (lines >> kind >> word_hex >> nfd_hex >> expected) {
    ++compared;
    const std::string got = result(FromHex(word_hex), kind == "utf8");
    if (got != expected && ++disagreed <= 20) {
      ADD_FAILURE() << arguments << ": " << kind << " " << word_hex << ": " << got << ", not " << expected;
    }
    if (nfd_hex == "-") continue;
    // Form D is read as UTF-8 whatever the kind of the row. It is held against what the code gave
    // for the word, not against the model: in German, ü as C3 BC and as 75 CC 88 must both give
    // UE.
    const std::string decomposed = result(FromHex(nfd_hex), true);
    if (decomposed != got && ++disagreed <= 20) {
      ADD_FAILURE() << arguments << ": form D " << nfd_hex << " of " << word_hex << ": " << decomposed << ", not "
                    << got;
    }
  }
  EXPECT_EQ(disagreed, 0u) << arguments;
}

TEST(FoldToLetters, AgreesWithPythonsNormalizationInEveryLanguage) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  struct Case {
    const char* name;
    GridLanguage language;
  };
  // The script's name and the enumerator are paired by hand because "none" is a name for the
  // script alone; ReadGridLanguage refuses it.
  for (const Case& c : {Case{"none", GridLanguage::None}, Case{"de", GridLanguage::German},
                        Case{"es", GridLanguage::Spanish}, Case{"sv", GridLanguage::Swedish}}) {
    size_t compared = 0;
    ExpectModelsFolds(std::string("--language ") + c.name, c.language, compared);
    // Every character alone, every byte, and tens of thousands of letters among marks.
    EXPECT_GT(compared, 300000u) << c.name;
  }
}

// language is used twice, as the script's argument and through ReadGridLanguage, so the model and
// the code are sure to fold for the same one. encoding tells the script how to read the file.
struct WordList {
  // googletest builds the test's name from it, so it must be unique among the lists and hold just
  // letters, digits and underscores.
  const char* name;  // for the test's name
  const char* path;
  const char* encoding;
  const char* language;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WordList. Without it a parameter would be printed as the raw bytes of its pointers.
void PrintTo(const WordList& list, std::ostream* out) { *out << list.path; }

class DebianWordList : public testing::TestWithParam<WordList> {};

TEST_P(DebianWordList, FoldsEachWordAsTheModelDoes) {
  const WordList& list = GetParam();
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  if (!fs::exists(list.path)) GTEST_SKIP() << "no " << list.path;
  GridLanguage language = GridLanguage::None;
  ASSERT_TRUE(ReadGridLanguage(list.language, language));
  size_t compared = 0;
  // The pieces are joined by spaces and split again by the shell, so a path or encoding added to
  // the lists must contain no space or other character the shell treats specially.
  ExpectModelsFolds(
      std::string("--language ") + list.language + " --words " + list.path + " --encoding " + list.encoding, language,
      compared);
  EXPECT_GT(compared, 10000u);
}

INSTANTIATE_TEST_SUITE_P(Languages, DebianWordList,
                         testing::Values(WordList{"German", "/usr/share/dict/ngerman", "utf-8", "de"},
                                         WordList{"Spanish", "/usr/share/dict/spanish", "utf-8", "es"},
                                         // Debian's Swedish list is ISO-8859-1.
                                         WordList{"Swedish", "/usr/share/dict/swedish", "latin-1", "sv"}),
                         [](const testing::TestParamInfo<WordList>& info) { return std::string(info.param.name); });

TEST(FoldToLetters, TableIsWhatTheGeneratorMakesNow) {
  const char* const unicode_data = "/usr/share/unicode/UnicodeData.txt";
  if (!fs::exists(unicode_data)) GTEST_SKIP() << "no " << unicode_data;
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the generator";
  std::string generated;
  // With "-" as its output the script writes the table to standard output, where RunToText picks
  // it up, and the committed file is not touched.
  ASSERT_TRUE(RunToText(std::string("python3 " LEXPAK_SOURCE_DIR "/scripts/make_letter_table --unicode-data ") +
                            unicode_data + " --output -",
                        generated));
  std::ifstream in(LEXPAK_SOURCE_DIR "/textutil/letter_table.inc", std::ios::binary);
  std::ostringstream committed;
  committed << in.rdbuf();
  // Compared inside EXPECT_TRUE so that a mismatch prints just the message; EXPECT_EQ would print
  // both tables. A committed file that cannot be opened reads as empty text and so fails against a
  // generated table.
  EXPECT_TRUE(generated == committed.str()) << "textutil/letter_table.inc is stale: run scripts/make_letter_table";
}

// Kept apart from the test of the letter table, so that a failure names the script to run. Both
// compare with the Unicode data installed on the machine, so a data file of another Unicode
// version can change the generated text although nothing in the source has changed.
TEST(FoldToLetters, CompositionTableIsWhatTheGeneratorMakesNow) {
  const char* const unicode_data = "/usr/share/unicode/UnicodeData.txt";
  if (!fs::exists(unicode_data)) GTEST_SKIP() << "no " << unicode_data;
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the generator";
  std::string generated;
  ASSERT_TRUE(RunToText(std::string("python3 " LEXPAK_SOURCE_DIR "/scripts/make_composition_table --unicode-data ") +
                            unicode_data + " --output -",
                        generated));
  std::ifstream in(LEXPAK_SOURCE_DIR "/textutil/composition_table.inc", std::ios::binary);
  std::ostringstream committed;
  committed << in.rdbuf();
  EXPECT_TRUE(generated == committed.str())
      << "textutil/composition_table.inc is stale: run scripts/make_composition_table";
}

}  // namespace
