/*
 * Helpers that shape, case-map and fill byte strings, one byte to a character. They build their
 * results from copies and keep no changing state, so calls need no order. Lower-casing and accent
 * folding go through two maps fixed at compile time; upper-casing goes to the routine of
 * upper_intl_map.h instead.
 */
#include "textutil/cp437_text.h"

#include <cstddef>

#include "textutil/accent_tables.h"
#include "textutil/case_map.h"
#include "textutil/upper_intl_map.h"

const std::string_view AccentCasePairs = AccentCaseTable;
const std::string_view AccentFoldPairs = AccentFoldTable;

namespace {

// Built once at compile time from the same tables and rules as UpperByTable and
// LowerByTable, as UpperIntlMap is (textutil/upper_intl_map.h).
constexpr CaseMap LowerMap = BuildCaseMap(AccentCaseTable, false);
// The upper-casing direction maps a pair's first byte to its second, so 82h (é) gives E; plain
// small letters become capitals as well.
constexpr CaseMap FoldMap = BuildCaseMap(AccentFoldTable, true);

std::string MapCopy(const std::string& text, const CaseMap& map) {
  std::string result(text);
  ApplyCaseMap(result, map);
  return result;
}

}  // namespace

std::string Center(const std::string& field, const std::string& text) {
  if (field.empty()) {
    return {};
  }
  if (text.size() >= field.size()) {
    return text.substr(0, field.size());
  }
  std::string result(field);
  // text is shorter than field here, so the subtraction cannot wrap. A field of 5 and a text of 2
  // give the offset 3 / 2 = 1: "-----" with "ab" becomes "-ab--".
  result.replace((field.size() - text.size()) / 2, text.size(), text);
  return result;
}

std::string PadRight(const std::string& text, int16_t width) {
  if (width <= 0) {
    return {};
  }
  const auto w = static_cast<std::size_t>(width);
  if (w > text.size()) {
    return text + std::string(w - text.size(), ' ');
  }
  return text.substr(0, w);
}

std::string UpperIntl(const std::string& text) {
  std::string result(text);
  UpperIntlInto(result.data(), result.size(), result.data());
  return result;
}

std::string LowerIntl(const std::string& text) { return MapCopy(text, LowerMap); }

std::string StripAccents(const std::string& text) { return MapCopy(text, FoldMap); }

std::string LetterVariants(const std::string& letter) {
  struct Group {
    std::string_view members;  // the one-letter texts that ask for this group
    std::string_view variants;
  };
  static constexpr Group Groups[] = {
      {"A\x8E\x8F", "A\x8E\x8F"}, {"E\x90", "E\x90"}, {"O\x99", "O\x99"}, {"U\x9A", "U\x9A"}, {"N\xA5", "N\xA5"},
  };
  if (letter.size() == 1) {
    for (const Group& group : Groups) {
      // Members are capitals, so a small letter matches no group and comes back unchanged.
      if (group.members.find(letter[0]) != std::string_view::npos) {
        return std::string(group.variants);
      }
    }
  }
  return letter;
}

int16_t ColorAttr(int16_t foreground, int16_t background) {
  // Through uint16_t so that the result wraps as 16-bit arithmetic does.
  return static_cast<int16_t>(static_cast<uint16_t>(background * 16 + foreground));
}

std::string FormatDate(const std::string& date, const std::string& templ) {
  // Month, day and four-digit year; the two separators are skipped whatever they hold.
  std::string digits;
  for (std::size_t from : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) {
    if (from < date.size()) {
      digits += date[from];
    } else {
      break;
    }
  }
  static constexpr std::string_view Codes = "##@@%%$$";
  std::string result(templ);
  // Pair k of Codes takes digits 2k and 2k + 1: ## the month, @@ the day, %% the century, $$ the
  // year within it. Only a code's first occurrence is filled.
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t p = result.find(Codes.substr(2 * k, 2));
    if (p == std::string::npos) {
      continue;
    }
    // A short date leaves the rest of a code standing: the digits 1225198 turn $$ into 8$.
    for (std::size_t j = 0; j < 2 && 2 * k + j < digits.size(); ++j) {
      result[p + j] = digits[2 * k + j];
    }
  }
  return result;
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
  if (text.empty() || find.empty() || text.size() < find.size()) {
    return text;
  }
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t p = text.find(find, i);
    if (p == std::string::npos) {
      result.append(text, i, std::string::npos);
      break;
    }
    result.append(text, i, p - i);
    result += replacement;
    // Going on after the match, in text and not in result, keeps a replacement that contains find
    // from being replaced again.
    i = p + find.size();
  }
  return result;
}
