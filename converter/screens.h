// The three screens: the header block on top of each, the usage screen and the result
// screen that reports a failure, and the lines a conversion adds to its screen; every row
// but the progress counter's is painted here. Everything goes through VideoPrint at column 1 with
// colour -1, so the screen keeps the attributes that clearing it left.
#pragma once

#include <array>
#include <string_view>

struct Conversion;  // wordlist/conversion.h

extern const std::string_view BannerText;     // 78 characters
extern const std::string_view ProgramIdLine;  // "LEXPAK.EXE 5.00 - 02/01/1992"
// The vendor: company, street, city with state and postal code, country, telephone.
extern const std::array<std::string_view, 5> ContactBlock;

void PaintHeader(Conversion& conversion);
void ShowUsage(Conversion& conversion);
void ShowResult(Conversion& conversion);
// The two lines under the header that name the files of a conversion being run.
void ShowInformationLines(Conversion& conversion);
// The line that ends a pass that succeeded.
void ShowCompletion(Conversion& conversion);
// The cursor is hidden while the program runs and comes back below the screen.
void StartScreen(Conversion& conversion);
void FinishScreen(Conversion& conversion);
