// The general text module: stateless functions over code page 437 byte strings.
// Texts are std::string used as bytes; positions in comments are 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Eight pairs, small letter first and its capital second: æÆ çÇ éÉ åÅ äÄ öÖ üÜ ñÑ.
extern const std::string_view AccentCasePairs;
// Twenty-nine pairs, accented letter first and the plain capital it folds to second.
extern const std::string_view AccentFoldPairs;

// The field with the text written into its middle (the odd blank goes to the right).
std::string Center(const std::string& field, const std::string& text);
// The text cut or blank-padded to exactly width bytes; a width of 0 or less gives "".
std::string PadRight(const std::string& text, int16_t width);
std::string UpperIntl(const std::string& text);
std::string LowerIntl(const std::string& text);
std::string StripAccents(const std::string& text);
std::string LetterVariants(const std::string& letter);
int16_t ColorAttr(int16_t foreground, int16_t background);
std::string FormatDate(const std::string& date, const std::string& templ);
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
