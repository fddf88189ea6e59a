// The conversion state: what the driver and the passes work on while the run goes, its files,
// positions and counter, and the number of a failure for the result screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "wordlist/list_file.h"
#include "wordlist/set_member.h"

struct DosLibrary;
struct VideoState;

constexpr int16_t BadFileSpec = 255;

struct ConversionState {
  int16_t ErrorNumber = 0;  // the number the result screen shows, set just before it is shown
  std::string CurrentFileName;
  int16_t InputHandle = 0;
  int16_t OutputHandle = 0;
  int64_t InputLength = 0;
  int64_t ReadPosition = 0;
  std::string PrevWord;
  int64_t ProgressCount = 0;
  // The counter's text as last painted, kept so that a repaint per line costs little.
  std::string ProgressText;
  int64_t ProgressTextCount = -1;  // the count ProgressText shows
  // A set of word files (Options.Lengths given): one member for each length, ascending, in
  // place of the one GRIDLEX file, whose name (OutputName packing, InputName unpacking) is the
  // set's stem. Empty for one file.
  std::vector<SetMember> Members;
  // Packing with --add and --exclude: the added lists in the order given, then the exclusion
  // lists; the first list stays InputName. ReadingList: the one being read, -1 for the first.
  std::vector<ListFile> Lists;
  int ReadingList = -1;

  std::array<std::string, 256> ErrorMessages{};

  // The machine the conversion runs on.
  DosLibrary* Dos = nullptr;
  VideoState* Video = nullptr;
};
