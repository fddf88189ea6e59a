#include "wordlist/progress_counter.h"

#include <charconv>
#include <string>

#include "dos/video.h"
#include "textutil/orblfunc.h"

void AdvanceProgress(Conversion& conversion) {
  ++conversion.ProgressCount;
  // Runs once per input line or record: built in a local buffer, so no text is allocated.
  char digits[24];
  digits[0] = '[';
  char* end = std::to_chars(digits + 1, digits + sizeof digits - 1, conversion.ProgressCount).ptr;
  *end++ = ']';
  std::string counter(digits, end);
  VideoPrint(*conversion.Video, PadRight(counter, 10), 12, 1, -1);
}
