/*
 * Paints one of three screens chosen by name, on the video the caller has already attached to the
 * conversion. The result branch fills the fields ShowResult reads before calling it. The other two
 * start with PaintHeader, which clears rows 1 to 24 and so has to come first.
 */
#include "converter/screens_demo.h"

#include <string>

#include "converter/screens.h"
#include "dos/video.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion.h"

bool PaintDemoScreen(Conversion& conversion, std::string_view which) {
  VideoState& video = *conversion.Video;
  if (which == "result") {
    conversion.ConvertMode = ConvertDirection::Unpack;
    conversion.InputName = "C:\\W\x94RTER\\LISTE5";
    conversion.OutputName = "\x8E\x99\x9A.TXT";
    conversion.LetterFilter = "\x8E";
    conversion.CurrentFileName = conversion.InputName;
    conversion.ErrorNumber = 53;
    ShowResult(conversion);
    return true;
  }
  if (which == "glyphs") {
    PaintHeader(conversion);
    std::string codes;
    for (int code = 1; code < 256; ++code) {
      codes += static_cast<char>(code);
    }
    VideoPrint(video, codes, 8, 1, -1);
    return true;
  }
  if (which == "counter") {
    PaintHeader(conversion);
    VideoPrint(video, "\xDA\xC4 WORDS.TXT  ", 8, 1, -1);
    VideoPrint(video, "\xC0\xC4\x10WORDS8", 9, 1, -1);
    for (int count = 1; count <= 300000; ++count) {
      // Padded to 10 columns, room enough for "[300000]", which takes 8.
      VideoPrint(video, PadRight("[" + std::to_string(count) + "]", 10), 12, 1, -1);
    }
    VideoPrint(video, "ASCII to GRIDLEX conversion complete...", 15, 1, -1);
    return true;
  }
  return false;
}
