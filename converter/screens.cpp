#include "converter/screens.h"

#include <string>

#include "converter/screen_names.h"
#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "dos/video.h"
#include "geterror/get_error.h"
#include "host/host_video.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion.h"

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

constexpr size_t ScreenColumns = 80;

// A name as a screen row shows it, with the braces of a set's lengths after a set's stem: only
// the name itself is ever shortened, the braces stay whole.
struct ShownName {
  std::string Name;
  std::string Braces;
};

// The GRIDLEX side as the screens name it: its name, or for a set the stem with the lengths.
ShownName GridlexShown(const Conversion& conversion, const std::string& name) {
  if (conversion.Options.Lengths.empty()) return ShownName{name, ""};
  const std::string text = SetText(name, conversion.Options.Lengths);
  return ShownName{name, text.substr(name.size())};
}

// Packing, the first list, and " +K" after it when K lists are added to it.
ShownName InputShown(const Conversion& conversion) {
  if (conversion.ConvertMode == ConvertDirection::Unpack) return GridlexShown(conversion, conversion.InputName);
  const size_t added = conversion.Options.Added.size();
  return ShownName{conversion.InputName, added == 0 ? "" : " +" + std::to_string(added)};
}

ShownName OutputShown(const Conversion& conversion) {
  return conversion.ConvertMode == ConvertDirection::Pack ? GridlexShown(conversion, conversion.OutputName)
                                                          : ShownName{conversion.OutputName, ""};
}

// The columns text takes on a cleared row: blanks at its end paint nothing there.
size_t PaintedLength(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

size_t RoomLeft(size_t used) { return used < ScreenColumns ? ScreenColumns - used : 0; }

// A row never runs past the last column into the next row; what a cut takes is the blanks at
// its end, or, when the fixed parts alone cannot fit, whatever is past the last column.
std::string FitRow(std::string row) {
  if (row.size() > ScreenColumns) row.resize(ScreenColumns);
  return row;
}

// Fixed text around one name: the name shortened, when it must be, to the room the rest leaves.
std::string RowWithName(std::string_view before, const ShownName& name, std::string_view after) {
  const std::string rest = name.Braces + std::string(after);
  const size_t room = RoomLeft(before.size() + PaintedLength(rest));
  return FitRow(std::string(before) + ShortenName(name.Name, room) + rest);
}

// The result screen's message, with only the file's name in it shortened to the room the rest
// of the message leaves.
std::string MessageRow(const Conversion& conversion, const std::string& deviceName) {
  const std::string message =
      GetError(conversion.ErrorNumber, deviceName, conversion.CurrentFileName, conversion.ErrorMessages);
  if (message.size() <= ScreenColumns) return message;
  const std::string withoutName = GetError(conversion.ErrorNumber, deviceName, "", conversion.ErrorMessages);
  if (withoutName.size() >= message.size()) return FitRow(message);  // no name in it to shorten
  const std::string name = ShortenName(conversion.CurrentFileName, RoomLeft(PaintedLength(withoutName)));
  return FitRow(GetError(conversion.ErrorNumber, deviceName, name, conversion.ErrorMessages));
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
  if (conversion.FailureCause == HostCause::None && conversion.Dos != nullptr) {
    conversion.FailureCause = DosFailureCause(*conversion.Dos);
  }
  // No file operation of this program records the device of a hardware error.
  const std::string deviceName;
  const std::string message = MessageRow(conversion, deviceName);

  PaintHeader(conversion);
  PaintRow(conversion,
           conversion.ConvertMode == ConvertDirection::Pack ? "ASCII to GRIDLEX conversion failed..."
                                                            : "GRIDLEX to ASCII conversion failed...",
           7);
  // The two names share the room the rest of the row leaves them.
  const ShownName input = InputShown(conversion);
  const ShownName output = OutputShown(conversion);
  std::string after = output.Braces + "  ";
  if (conversion.ConvertMode == ConvertDirection::Unpack) {
    after += "/" + conversion.LetterFilter;
  }
  const NamePair names =
      ShortenNamePair(input.Name, output.Name, RoomLeft(input.Braces.size() + 2 + PaintedLength(after)));
  PaintRow(conversion, FitRow(names.First + input.Braces + "  " + names.Second + after), 9);
  PaintRow(conversion, message, 11);
  PaintRow(conversion, "???  " + std::to_string(conversion.ErrorNumber) + "  ???", 13);
  PaintContactBlock(conversion, 16);
  PaintRow(conversion, "Contact ORBELAN for assistance...", 22);
  PaintRule(conversion, 23);
}

void ShowInformationLines(Conversion& conversion) {
  std::string after = "  ";
  if (conversion.ConvertMode == ConvertDirection::Unpack) after += "/" + conversion.LetterFilter;
  PaintRow(conversion, RowWithName("\xDA\xC4 ", InputShown(conversion), after), 8);
  PaintRow(conversion, RowWithName("\xC0\xC4\x10", OutputShown(conversion), ""), 9);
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
