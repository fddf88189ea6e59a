#include "converter/convert_files.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/gridlex_name.h"
#include "converter/screens.h"
#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "host/command_tail.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion.h"
#include "wordlist/gridlex_list_check.h"
#include "wordlist/pack_front_coded.h"
#include "wordlist/pack_rule_words.h"
#include "wordlist/packed_outputs.h"
#include "wordlist/record_decoder.h"
#include "wordlist/unpack_word_file.h"

namespace {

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

// Unpacks the GRIDLEX files, in ascending order of their lengths, into the one list, each as it
// is unpacked alone: one file is a set of one. Every file is opened before the list is created.
bool UnpackFiles(Conversion& conversion, std::vector<SetMember>& files) {
  DosLibrary& dos = *conversion.Dos;
  for (SetMember& member : files) {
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
  for (const SetMember& member : files) {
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
  // Each file as it is unpacked alone, the counter going on from the one before; a file whose
  // words no match can have (--match, --anagram) is passed over unread.
  WordQuery query;
  const bool querying = ReadQuery(conversion.Options, query);
  for (SetMember& member : files) {
    if (querying && !FitsLength(query, static_cast<size_t>(member.WordLength))) continue;
    const int64_t before = conversion.WordsRead;
    conversion.InputHandle = member.Handle;
    conversion.WordLength = member.WordLength;
    conversion.InputLength = member.Length;
    conversion.ReadPosition = 0;
    UnpackWordFile(conversion);
    member.WordsRead = conversion.WordsRead - before;
    if (conversion.LayoutBreak >= 0 && conversion.LayoutBreakName.empty()) conversion.LayoutBreakName = member.Name;
    conversion.InputHandle = 0;  // closed with the files
    if (conversion.ErrorNumber != 0) return Fail(conversion, conversion.ErrorNumber);
  }
  return true;
}

// Packs the list into its outputs from one read of it. Every output is created before the list
// is read: a set's members, like one regular file, as temporary files until the commit.
bool PackFiles(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const bool set = !conversion.Members.empty();
  const std::vector<PackedOutput> outputs = OutputsOf(conversion);
  conversion.CurrentFileName = conversion.InputName;
  if (DosFileExists(dos, conversion.CurrentFileName) != DosTrue)
    return Fail(conversion, DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
  // Read access is all the list needs, so a list the user may not write still converts.
  DosOpen(dos, conversion.CurrentFileName, conversion.InputHandle, DosAccess::ReadOnly);
  if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  // The lists beside the first (--add, --exclude), each opened as the first, before any output
  // is created: one that cannot be read fails the run with every old output kept.
  for (ListFile& list : conversion.Lists) {
    conversion.CurrentFileName = list.Name;
    if (DosFileExists(dos, list.Name) != DosTrue)
      return Fail(conversion, DosFailed(dos) ? DosErrorNumber(dos) : FileNotFoundNumber);
    DosOpen(dos, list.Name, list.Handle, DosAccess::ReadOnly);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
  }
  // A list read twice would be a second list of its own words, and standard input has only one
  // reading.
  std::vector<const ListFile*> read;
  const ListFile first{conversion.InputName, false, conversion.InputHandle};
  read.push_back(&first);
  for (const ListFile& list : conversion.Lists) read.push_back(&list);
  for (size_t later = 1; later < read.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const bool same = read[earlier]->Name == "-"
                            ? read[later]->Name == "-"
                            : DosSameFile(dos, read[earlier]->Handle, read[later]->Name) == DosTrue;
      if (same) return Refuse(conversion, Refusal::SameFile, read[later]->Name);
      if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    }
  }
  // Creating an output would empty a list when both name the same file.
  for (const ListFile* list : read) {
    for (const PackedOutput& output : outputs) {
      if (DosSameFile(dos, list->Handle, *output.Name) == DosTrue)
        return Refuse(conversion, Refusal::SameFile, *output.Name);
      if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    }
  }
  for (const PackedOutput& output : outputs) {
    conversion.CurrentFileName = *output.Name;
    // Written in place, a member could not keep its old bytes when another one fails; one file
    // may be written in place (a device, a pipe, a folder that refuses new entries).
    if (set && DosWritesInPlace(dos, *output.Name) == DosTrue)
      return Refuse(conversion, Refusal::SetInPlace, *output.Name);
    if (DosFailed(dos)) return Fail(conversion, DosErrorNumber(dos));
    const InPlace inPlace = set ? InPlace::Refused : InPlace::Allowed;
    if (const int16_t number = CreateOutput(conversion, *output.Name, *output.Handle, inPlace); number != 0) {
      // An old member whose folder refuses new entries could only be written in place.
      if (set && conversion.FailureCause == HostCause::PermissionDenied && *output.Handle > 0) {
        conversion.FailureCause = HostCause::None;
        return Refuse(conversion, Refusal::SetInPlace, *output.Name);
      }
      return Fail(conversion, number);
    }
  }
  if (TakesWordsByRules(conversion.Options)) {
    PackRuleWords(conversion);
  } else {
    PackFrontCoded(conversion);
  }
  if (conversion.ErrorNumber != 0) return Fail(conversion, conversion.ErrorNumber);
  // A list that opens as a GRIDLEX file does is read once more, to see whether it is one.
  CheckListForGridlexLayout(conversion, WordLengthFromName(conversion.InputName));
  return true;
}

// Runs every step up to and including the pass, for one GRIDLEX file or a set of them (the
// stem and its lengths in place of the one name). Returns true when a pass ran to its end
// without a failure, false after any result screen.
bool PrepareAndRun(Conversion& conversion) {
  PaintHeader(conversion);
  if (conversion.InputName.empty() || conversion.OutputName.empty()) return Refuse(conversion, Refusal::NamesMissing);
  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  const std::string& gridlexName = packing ? conversion.OutputName : conversion.InputName;
  conversion.Members.clear();
  conversion.Lists.clear();
  if (packing) {
    const auto listName = [](const std::string& typed) { return UpperIntl(TypedNameWord(typed).Dos); };
    for (const std::string& typed : conversion.Options.Added) conversion.Lists.push_back({listName(typed), false});
    for (const std::string& typed : conversion.Options.Excluded) conversion.Lists.push_back({listName(typed), true});
  }
  if (conversion.Options.Lengths.empty()) {
    // A length the user gives stands for the digits, which a name of this host often lacks.
    conversion.WordLength =
        conversion.Options.Length != 0 ? conversion.Options.Length : WordLengthFromName(gridlexName);
    if (conversion.WordLength < 1) {
      conversion.CurrentFileName = gridlexName;
      return Refuse(conversion, EndsInDigit(gridlexName) ? Refusal::LengthRange : Refusal::NoLengthDigits);
    }
  } else {
    // The set's members: the stem with each length's digits.
    if (!StemRefusal(gridlexName).empty()) {
      conversion.CurrentFileName = gridlexName;
      return Refuse(conversion, Refusal::BadStem);
    }
    for (const int16_t length : conversion.Options.Lengths) {
      SetMember& member = conversion.Members.emplace_back();
      member.Name = MemberName(gridlexName, length);
      member.WordLength = length;
    }
    conversion.WordLength = conversion.Members.front().WordLength;
  }
  conversion.PrevWord.assign(static_cast<size_t>(conversion.WordLength), ' ');
  ShowInformationLines(conversion);
  bool ran = false;
  if (packing) {
    ran = PackFiles(conversion);
  } else if (!conversion.Members.empty()) {
    ran = UnpackFiles(conversion, conversion.Members);
  } else {
    std::vector<SetMember> file(1);
    file[0].Name = conversion.InputName;
    file[0].WordLength = conversion.WordLength;
    ran = UnpackFiles(conversion, file);
    conversion.InputHandle = file[0].Handle;  // closed by the closing step, whatever happened
  }
  if (!ran) return false;
  ShowCompletion(conversion);
  return true;
}

}  // namespace

void ConvertFiles(Conversion& conversion) {
  bool passSucceeded = false;
  try {
    if (conversion.ConvertMode == ConvertDirection::Usage) {
      ShowUsage(conversion);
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
  for (const ListFile& list : conversion.Lists) DosClose(dos, list.Handle);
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
  // Packing, the outputs are the one file or the set's members; unpacking a set, its members
  // are inputs, closed before the list.
  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  const std::vector<PackedOutput> outputs = packing ? OutputsOf(conversion) : std::vector<PackedOutput>{};
  for (const PackedOutput& output : outputs) closeOutput(*output.Handle, *output.Name);
  if (!packing) {
    for (const SetMember& member : conversion.Members) DosClose(dos, member.Handle);
    closeOutput(conversion.OutputHandle, conversion.OutputName);
  }
  // Only whole outputs are renamed over the old ones; after any failure the old files stay.
  const int64_t committed = DosCommit(dos, keep);
  if (keep && DosFailed(dos)) {
    conversion.ErrorNumber = DosErrorNumber(dos);
    // The renames go in the order the outputs were created: the one that failed is named.
    if (committed >= 0 && static_cast<size_t>(committed) < outputs.size()) {
      conversion.CurrentFileName = *outputs[static_cast<size_t>(committed)].Name;
      conversion.MembersCommitted = committed;
    }
    ShowResult(conversion);
  }
}
