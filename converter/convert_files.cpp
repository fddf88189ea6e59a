#include "converter/convert_files.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "converter/screens.h"
#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "textutil/text_to_long.h"
#include "wordlist/gridlex_list_check.h"
#include "wordlist/pack_sorted_words.h"
#include "wordlist/pack_word_list.h"
#include "wordlist/pack_word_set.h"
#include "wordlist/unpack_word_file.h"

namespace {

// The word length is carried by the GRIDLEX file's name: the run of digits at its end.
int16_t WordLengthFromName(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  return static_cast<int16_t>(static_cast<uint16_t>(TextToLong(name.substr(start))));
}

// A list that opens as a GRIDLEX file does is read once more, to see whether it is one; every
// other list is spared even the digits of its name.
void CheckPackedList(Conversion& conversion) {
  if (conversion.ListFirstByte != GridlexFirstByte) return;
  CheckListForGridlexLayout(conversion, WordLengthFromName(conversion.InputName));
}

// Ends the run with the result screen for number; false, for the steps to return.
bool Fail(Conversion& conversion, int16_t number) {
  conversion.ErrorNumber = number;
  ShowResult(conversion);
  return false;
}

// The same for one of the converter's own refusals, which all show 255.
bool Refuse(Conversion& conversion, Refusal why) {
  conversion.Refused = why;
  return Fail(conversion, BadFileSpec);
}

// A refusal that names the file it is about.
bool Refuse(Conversion& conversion, Refusal why, const std::string& name) {
  conversion.CurrentFileName = name;
  return Refuse(conversion, why);
}

bool EndsInDigit(const std::string& name) { return !name.empty() && name.back() >= '0' && name.back() <= '9'; }

// Creates and opens a file to write. Returns 0 or the number to fail with; the failure's cause
// is then that of the step whose number it is. When the create failed, an open that finds no
// file only repeats that failure: the create's number and cause say why (a folder nobody may
// write, a read-only file system), "not found" would not. The open of an old file can succeed
// where its emptying failed; writing into it then would leave old bytes behind the new ones.
int16_t CreateOutput(Conversion& conversion, const std::string& name, int16_t& handle, InPlace inPlace) {
  DosLibrary& dos = *conversion.Dos;
  DosCreate(dos, name, inPlace);
  const int16_t createError = DosErrorNumber(dos);
  const HostCause createCause = DosFailureCause(dos);
  DosOpen(dos, name, handle);
  if (DosFailed(dos) && (createError == 0 || DosErrorNumber(dos) != FileNotFoundNumber)) return DosErrorNumber(dos);
  if (createError != 0) conversion.FailureCause = createCause;
  return createError;
}

// Runs every step up to and including the pass. Returns true when a pass ran to its end
// without a failure, false after any result screen.
bool PrepareAndRun(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;

  PaintHeader(conversion);
  if (conversion.InputName.empty() || conversion.OutputName.empty()) return Refuse(conversion, Refusal::NamesMissing);

  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  // A length the user gives stands for the digits, which a name of this host often lacks.
  const std::string& gridlexName = packing ? conversion.OutputName : conversion.InputName;
  conversion.WordLength = conversion.Options.Length != 0 ? conversion.Options.Length : WordLengthFromName(gridlexName);
  if (conversion.WordLength < 1) {
    conversion.CurrentFileName = gridlexName;
    return Refuse(conversion, EndsInDigit(gridlexName) ? Refusal::LengthRange : Refusal::NoLengthDigits);
  }
  conversion.PrevWord.assign(static_cast<size_t>(conversion.WordLength), ' ');
  ShowInformationLines(conversion);

  conversion.CurrentFileName = conversion.InputName;
  if (DosFileExists(dos, conversion.CurrentFileName) != DosTrue)
    return Fail(conversion, DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
  // Read access is all the input needs, so a list the user may not write still converts.
  DosOpen(dos, conversion.CurrentFileName, conversion.InputHandle, DosAccess::ReadOnly);
  if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  // Creating the output would empty the input when both name the same file.
  if (DosSameFile(dos, conversion.InputHandle, conversion.OutputName) == DosTrue) {
    conversion.CurrentFileName = conversion.OutputName;
    return Refuse(conversion, Refusal::SameFile);
  }
  if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));

  if (!packing) {
    conversion.InputLength = DosLength(dos, conversion.InputHandle);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    conversion.ReadPosition = 0;
    DosSeek(dos, conversion.InputHandle, conversion.ReadPosition);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  }

  conversion.CurrentFileName = conversion.OutputName;
  if (const int16_t number = CreateOutput(conversion, conversion.OutputName, conversion.OutputHandle, InPlace::Allowed);
      number != 0)
    return Fail(conversion, number);

  if (packing && conversion.Options.Sort) {
    PackSortedWords(conversion);
  } else if (packing) {
    PackWordList(conversion);
  } else {
    UnpackWordFile(conversion);
    if (conversion.LayoutBreak >= 0) conversion.LayoutBreakName = conversion.InputName;
  }
  if (conversion.ErrorNumber != 0) return Fail(conversion, conversion.ErrorNumber);
  if (packing) CheckPackedList(conversion);
  ShowCompletion(conversion);
  return true;
}

// Packs the list into every member of the set from one read of it. The members are all
// prepared, each as a temporary file until the commit, before the list is read.
bool PackSet(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  conversion.CurrentFileName = conversion.InputName;
  if (DosFileExists(dos, conversion.CurrentFileName) != DosTrue)
    return Fail(conversion, DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
  DosOpen(dos, conversion.CurrentFileName, conversion.InputHandle, DosAccess::ReadOnly);
  if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  for (const SetMember& member : conversion.Members) {
    if (DosSameFile(dos, conversion.InputHandle, member.Name) == DosTrue)
      return Refuse(conversion, Refusal::SameFile, member.Name);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  }
  for (SetMember& member : conversion.Members) {
    conversion.CurrentFileName = member.Name;
    // Written in place, a member could not keep its old bytes when another one fails.
    if (DosWritesInPlace(dos, member.Name) == DosTrue) return Refuse(conversion, Refusal::SetInPlace, member.Name);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    if (const int16_t number = CreateOutput(conversion, member.Name, member.Handle, InPlace::Refused); number != 0) {
      // An old member whose folder refuses new entries could only be written in place.
      if (conversion.FailureCause == HostCause::PermissionDenied && member.Handle > 0) {
        conversion.FailureCause = HostCause::None;
        return Refuse(conversion, Refusal::SetInPlace, member.Name);
      }
      return Fail(conversion, number);
    }
  }
  if (conversion.Options.Sort) {
    PackSortedWords(conversion);
  } else {
    PackWordSet(conversion);
  }
  if (conversion.ErrorNumber != 0) return Fail(conversion, conversion.ErrorNumber);
  CheckPackedList(conversion);
  return true;
}

// Unpacks every member of the set, in ascending order, into the one list. Every member is
// opened before the list is created.
bool UnpackSet(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  for (SetMember& member : conversion.Members) {
    conversion.CurrentFileName = member.Name;
    if (DosFileExists(dos, member.Name) != DosTrue)
      return Fail(conversion, DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
    DosOpen(dos, member.Name, member.Handle, DosAccess::ReadOnly);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    member.Length = DosLength(dos, member.Handle);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    DosSeek(dos, member.Handle, 0);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  }
  for (const SetMember& member : conversion.Members) {
    conversion.CurrentFileName = member.Name;
    if (DosSameFile(dos, member.Handle, conversion.OutputName) == DosTrue) {
      conversion.Refused = Refusal::SameFile;
      conversion.CurrentFileName = conversion.OutputName;
      return Fail(conversion, BadFileSpec);
    }
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  }
  conversion.CurrentFileName = conversion.OutputName;
  if (const int16_t number = CreateOutput(conversion, conversion.OutputName, conversion.OutputHandle, InPlace::Allowed);
      number != 0)
    return Fail(conversion, number);
  // Each member as its one-file run unpacks it, the counter going on from the one before.
  for (SetMember& member : conversion.Members) {
    const int64_t before = conversion.WordsRead;
    conversion.InputHandle = member.Handle;
    conversion.WordLength = member.WordLength;
    conversion.InputLength = member.Length;
    conversion.ReadPosition = 0;
    UnpackWordFile(conversion);
    member.WordsRead = conversion.WordsRead - before;
    if (conversion.LayoutBreak >= 0 && conversion.LayoutBreakName.empty()) conversion.LayoutBreakName = member.Name;
    conversion.InputHandle = 0;  // closed with the members
    if (conversion.ErrorNumber != 0) return Fail(conversion, conversion.ErrorNumber);
  }
  return true;
}

// The steps of a set of word files in place of the one GRIDLEX file.
bool PrepareAndRunSet(Conversion& conversion) {
  PaintHeader(conversion);
  if (conversion.InputName.empty() || conversion.OutputName.empty()) return Refuse(conversion, Refusal::NamesMissing);
  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  const std::string& stem = packing ? conversion.OutputName : conversion.InputName;
  if (!StemRefusal(stem).empty()) {
    conversion.CurrentFileName = stem;
    return Refuse(conversion, Refusal::BadStem);
  }
  conversion.Members.clear();
  for (const int16_t length : conversion.Options.Lengths) {
    SetMember& member = conversion.Members.emplace_back();
    member.Name = MemberName(stem, length);
    member.WordLength = length;
  }
  conversion.WordLength = conversion.Members.front().WordLength;
  ShowInformationLines(conversion);
  if (!(packing ? PackSet(conversion) : UnpackSet(conversion))) return false;
  ShowCompletion(conversion);
  return true;
}

}  // namespace

void ConvertFiles(Conversion& conversion) {
  bool passSucceeded = false;
  const bool set = !conversion.Options.Lengths.empty();
  try {
    if (conversion.ConvertMode == ConvertDirection::Usage) {
      ShowUsage(conversion);
    } else if (set) {
      passSucceeded = PrepareAndRunSet(conversion);
    } else {
      passSucceeded = PrepareAndRun(conversion);
    }
  } catch (const std::exception& thrown) {
    // Memory run out where no step looked for it (a buffer that grows, a thread's own state):
    // DOS's "insufficient memory", and the closing step keeps every old output.
    passSucceeded = false;
    const bool memory =
        dynamic_cast<const std::bad_alloc*>(&thrown) != nullptr || dynamic_cast<const std::length_error*>(&thrown);
    conversion.FailureCause = memory ? HostCause::OutOfMemory : HostCause::None;
    Fail(conversion, static_cast<int16_t>(FailureCodeTable[InsufficientMemoryCode]));
  }
  DosLibrary& dos = *conversion.Dos;
  DosClose(dos, conversion.InputHandle);
  // Closing an output stores its last gathered bytes; a failure there means the file does
  // not hold what the completion line claimed.
  bool keep = passSucceeded;
  const auto closeOutput = [&](int16_t handle, const std::string& name) {
    DosClose(dos, handle);
    if (keep && DosFailed(dos)) {
      keep = false;
      conversion.ErrorNumber = DosErrorNumber(dos);
      conversion.CurrentFileName = name;
      ShowResult(conversion);
    }
  };
  // Packing a set, the members are the outputs; unpacking one, the inputs, closed before the list.
  for (const SetMember& member : conversion.Members) {
    if (conversion.ConvertMode == ConvertDirection::Pack) {
      closeOutput(member.Handle, member.Name);
    } else {
      DosClose(dos, member.Handle);
    }
  }
  if (!set || conversion.ConvertMode != ConvertDirection::Pack) {
    closeOutput(conversion.OutputHandle, conversion.CurrentFileName);
  }
  // Only whole outputs are renamed over the old ones; after any failure the old files stay.
  const int64_t committed = DosCommit(dos, keep);
  if (keep && DosFailed(dos)) {
    conversion.ErrorNumber = DosErrorNumber(dos);
    if (set && conversion.ConvertMode == ConvertDirection::Pack && committed >= 0 &&
        static_cast<size_t>(committed) < conversion.Members.size()) {
      conversion.CurrentFileName = conversion.Members[static_cast<size_t>(committed)].Name;
      conversion.MembersCommitted = committed;
    }
    ShowResult(conversion);
  }
}
