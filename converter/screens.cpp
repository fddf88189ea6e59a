#include "converter/screens.h"

#include <string>

#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "dos/video.h"
#include "geterror/get_error.h"
#include "host/host_video.h"
#include "textutil/cp437_text.h"

const std::string_view BannerText = "     LEXPAK  *  ORBELAN Word List Converter for GRIDLEX Puzzle Word Files     ";
const std::string_view ProgramIdLine = "LEXPAK.EXE 5.00 - 02/01/1992";
const std::array<std::string_view, 5> ContactBlock = {
    "ORBELAN Software Corporation", "4417 Lindell Boulevard, Suite 300", "St. Louis, MO 63108", "U.S.A.",
    "Telephone (314) 555-0172",
};

namespace {

constexpr char DoubleLine = '\xCD';
constexpr std::string_view ProgramFileName = "LEXPAK.EXE";

// Every screen row starts in column 1 and keeps the attributes that clearing left.
void PaintRow(Conversion& conversion, std::string_view text, int16_t row) {
  VideoPrint(*conversion.Video, text, row, 1, -1);
}

void PaintRule(Conversion& conversion, int16_t row) { PaintRow(conversion, std::string(80, DoubleLine), row); }

void PaintContactBlock(Conversion& conversion, int16_t firstRow) {
  int16_t row = firstRow;
  for (const std::string_view line : ContactBlock) {
    PaintRow(conversion, line, row++);
  }
}

// The GRIDLEX side as the screens name it: its name, or for a set the stem with the lengths.
std::string GridlexShown(const Conversion& conversion, const std::string& name) {
  return conversion.Options.Lengths.empty() ? name : SetText(name, conversion.Options.Lengths);
}

std::string InputShown(const Conversion& conversion) {
  return conversion.ConvertMode == ConvertDirection::Unpack ? GridlexShown(conversion, conversion.InputName)
                                                            : conversion.InputName;
}

std::string OutputShown(const Conversion& conversion) {
  return conversion.ConvertMode == ConvertDirection::Pack ? GridlexShown(conversion, conversion.OutputName)
                                                          : conversion.OutputName;
}

}  // namespace

void PaintHeader(Conversion& conversion) {
  HostVideo& screen = *conversion.Video->Host;
  ClearRows(screen, 1, 24);
  MoveCursor(screen, 1, 1);
  PaintRule(conversion, 2);
  PaintRow(conversion, BannerText, 3);
  PaintRow(conversion, Center(std::string(BannerText.size(), ' '), std::string(ProgramIdLine)), 4);
  PaintRule(conversion, 5);
}

void ShowUsage(Conversion& conversion) {
  PaintHeader(conversion);
  const std::string usage = std::string(ProgramFileName) + " " + "filename" + "1 " + "filename" + "2 [/[*|{a...z}]]";
  PaintRow(conversion, usage, 6);
  PaintContactBlock(conversion, 9);
  PaintRule(conversion, 14);
}

void ShowResult(Conversion& conversion) {
  // The line after the screen says what the host found for this failure, unless a pass that
  // knows better (memory running out) has said so already.
  if (conversion.FailureCause == PlainCause::None && conversion.Dos != nullptr) {
    conversion.FailureCause = DosFailureCause(*conversion.Dos);
  }
  // No file operation of this program records the device of a hardware error.
  const std::string deviceName;
  const std::string message =
      GetError(conversion.ErrorNumber, deviceName, conversion.CurrentFileName, conversion.ErrorMessages);

  PaintHeader(conversion);
  PaintRow(conversion,
           conversion.ConvertMode == ConvertDirection::Pack ? "ASCII to GRIDLEX conversion failed..."
                                                            : "GRIDLEX to ASCII conversion failed...",
           7);
  std::string names = InputShown(conversion) + "  " + OutputShown(conversion) + "  ";
  if (conversion.ConvertMode == ConvertDirection::Unpack) {
    names += "/" + conversion.LetterFilter;
  }
  PaintRow(conversion, names, 9);
  PaintRow(conversion, message, 11);
  PaintRow(conversion, "???  " + std::to_string(conversion.ErrorNumber) + "  ???", 13);
  PaintContactBlock(conversion, 16);
  PaintRow(conversion, "Contact ORBELAN for assistance...", 22);
  PaintRule(conversion, 23);
}

void ShowInformationLines(Conversion& conversion) {
  std::string from = "\xDA\xC4 " + InputShown(conversion) + "  ";
  if (conversion.ConvertMode == ConvertDirection::Unpack) from += "/" + conversion.LetterFilter;
  PaintRow(conversion, from, 8);
  PaintRow(conversion, "\xC0\xC4\x10" + OutputShown(conversion), 9);
}

void ShowCompletion(Conversion& conversion) {
  PaintRow(conversion,
           conversion.ConvertMode == ConvertDirection::Pack ? "ASCII to GRIDLEX conversion complete..."
                                                            : "GRIDLEX to ASCII conversion complete...",
           15);
}

void StartScreen(Conversion& conversion) { HideCursor(*conversion.Video->Host); }

void FinishScreen(Conversion& conversion) {
  HostVideo& screen = *conversion.Video->Host;
  MoveCursor(screen, 24, 1);
  ShowCursor(screen);
}
