#include "wordlist/progress_counter.h"

#include <charconv>
#include <string>

#include "dos/video.h"
#include "textutil/cp437_text.h"

namespace {

constexpr int16_t CounterWidth = 10;

void RenderCounter(ConversionState& conversion) {
  char text[24];
  text[0] = '[';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, conversion.ProgressCount).ptr;
  *end++ = ']';
  conversion.ProgressText = PadRight(std::string(text, end), CounterWidth);
  conversion.ProgressTextCount = conversion.ProgressCount;
}

// Adds one to the digits in place. False when the count gains a digit (or the digits were
// cut off by the field), which needs the text built anew.
bool IncrementInPlace(std::string& text) {
  size_t digit = text.find(']');
  if (digit == std::string::npos) return false;
  while (digit-- > 1) {
    if (text[digit] != '9') {
      ++text[digit];
      return true;
    }
    text[digit] = '0';
  }
  return false;
}

}  // namespace

void AdvanceProgress(ConversionState& conversion, int64_t steps) {
  // Often repainted a step at a time, so the text is carried from one count to the next and
  // built afresh only when it grows.
  const bool follows = conversion.ProgressTextCount == conversion.ProgressCount;
  conversion.ProgressCount += steps;
  if (steps == 1 && follows && IncrementInPlace(conversion.ProgressText)) {
    ++conversion.ProgressTextCount;
  } else {
    RenderCounter(conversion);
  }
  VideoPrint(*conversion.Video, conversion.ProgressText, 12, 1, -1);
}
