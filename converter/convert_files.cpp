#include "converter/convert_files.h"

#include <string>

#include "converter/screens.h"
#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "textutil/text_to_long.h"
#include "wordlist/pack_word_list.h"
#include "wordlist/unpack_word_file.h"

namespace {

// The word length is carried by the GRIDLEX file's name: the run of digits at its end.
int16_t WordLengthFromName(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  return static_cast<int16_t>(static_cast<uint16_t>(TextToLong(name.substr(start))));
}

// Runs every step up to and including the pass. Returns true when a pass ran to its end
// without a failure, false after any result screen.
bool PrepareAndRun(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  auto fail = [&conversion](int16_t number) {
    conversion.ErrorNumber = number;
    ShowResult(conversion);
    return false;
  };

  PaintHeader(conversion);
  if (conversion.InputName.empty() || conversion.OutputName.empty()) return fail(BadFileSpec);

  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  // A length the user gives stands for the digits, which a name of this host often lacks.
  conversion.WordLength = conversion.Options.Length != 0
                              ? conversion.Options.Length
                              : WordLengthFromName(packing ? conversion.OutputName : conversion.InputName);
  if (conversion.WordLength < 1) return fail(BadFileSpec);
  conversion.PrevWord.assign(static_cast<size_t>(conversion.WordLength), ' ');
  ShowInformationLines(conversion);

  conversion.CurrentFileName = conversion.InputName;
  if (DosFileExists(dos, conversion.CurrentFileName) != DosTrue)
    return fail(DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
  // Read access is all the input needs, so a list the user may not write still converts.
  DosOpen(dos, conversion.CurrentFileName, conversion.InputHandle, DosAccess::ReadOnly);
  if (DosFailed(dos)) return fail(DosErrorNumber(dos));
  // Creating the output would empty the input when both name the same file.
  if (DosSameFile(dos, conversion.InputHandle, conversion.OutputName) == DosTrue) return fail(BadFileSpec);
  if (DosFailed(dos)) return fail(DosErrorNumber(dos));

  if (!packing) {
    conversion.InputLength = DosLength(dos, conversion.InputHandle);
    if (DosFailed(dos)) return fail(DosErrorNumber(dos));
    conversion.ReadPosition = 0;
    DosSeek(dos, conversion.InputHandle, conversion.ReadPosition);
    if (DosFailed(dos)) return fail(DosErrorNumber(dos));
  }

  conversion.CurrentFileName = conversion.OutputName;
  DosCreate(dos, conversion.CurrentFileName);
  const int16_t createError = DosErrorNumber(dos);
  DosOpen(dos, conversion.CurrentFileName, conversion.OutputHandle);
  if (DosFailed(dos)) {
    // When the create failed, an open that finds no file only repeats that failure: the
    // create's number says why (a folder nobody may write, say), "not found" would not.
    const int16_t openError = DosErrorNumber(dos);
    return fail(createError != 0 && openError == FileNotFoundNumber ? createError : openError);
  }
  // The open of an old file can succeed where its emptying failed; writing into it then
  // would leave old bytes behind the new ones.
  if (createError != 0) return fail(createError);

  if (packing) {
    PackWordList(conversion);
  } else {
    UnpackWordFile(conversion);
  }
  if (conversion.ErrorNumber != 0) return fail(conversion.ErrorNumber);
  ShowCompletion(conversion);
  return true;
}

}  // namespace

void ConvertFiles(Conversion& conversion) {
  bool passSucceeded = false;
  if (conversion.ConvertMode == ConvertDirection::Usage) {
    ShowUsage(conversion);
  } else {
    passSucceeded = PrepareAndRun(conversion);
  }
  DosLibrary& dos = *conversion.Dos;
  DosClose(dos, conversion.InputHandle);
  DosClose(dos, conversion.OutputHandle);
  // Closing the output stores its last gathered bytes; a failure there means the file
  // does not hold what the completion line claimed.
  bool keep = passSucceeded;
  if (passSucceeded && DosFailed(dos)) {
    keep = false;
    conversion.ErrorNumber = DosErrorNumber(dos);
    ShowResult(conversion);
  }
  // Only a whole output takes the output's name; after any failure the old file stays.
  DosCommit(dos, keep);
  if (keep && DosFailed(dos)) {
    conversion.ErrorNumber = DosErrorNumber(dos);
    ShowResult(conversion);
  }
}
