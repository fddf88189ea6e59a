/*
 * Builds the one line a failed run writes on standard error. FailureLine takes the cause from the
 * first source that has one: a refusal by the program itself, then an overlong line of the list,
 * then what the host found, then the bare error number. RefusalCause and PlainCauseText answer
 * with an empty text when they have nothing to say, and that passes the choice on. The name in
 * front of the cause goes through TypedName, so the user sees the word as typed. The conversion is
 * only read here.
 */
#include "converter/plain_lines.h"

#include <cstdint>

#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "host/host_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/line_coder.h"

// Every text is a literal, so the returned view stays valid for the whole run. The switch has no
// default, which lets a compiler that warns about unhandled enumerators point at a cause without
// words.
std::string_view PlainCauseText(PlainCause cause) {
  switch (cause) {
    case PlainCause::None:
      return "";
    case PlainCause::NoSuchFile:
      return "no such file or directory";
    case PlainCause::NotAFolder:
      return "a part of the path is not a directory";
    case PlainCause::PermissionDenied:
      return "permission denied";
    case PlainCause::IsAFolder:
      return "is a directory";
    case PlainCause::NoSpace:
      return "no space left on device";
    case PlainCause::QuotaExceeded:
      return "disk quota exceeded";
    case PlainCause::FileTooLarge:
      return "file too large";
    case PlainCause::ReadOnlyFileSystem:
      return "read-only file system";
    case PlainCause::NameTooLong:
      return "file name too long";
    case PlainCause::BadName:
      return "invalid file name";
    case PlainCause::TooManyOpenFiles:
      return "too many open files";
    case PlainCause::OutOfMemory:
      return "out of memory";
    case PlainCause::InputOutput:
      return "input/output error";
    case PlainCause::NoDevice:
      return "no such device, or the device is not ready";
    case PlainCause::InUse:
      return "the file is in use by another program";
    case PlainCause::Locked:
      return "a part of the file is locked by another program";
    case PlainCause::TooManyLinks:
      return "too many levels of symbolic links";
    case PlainCause::CrossDevice:
      return "not on the same device";
    case PlainCause::Exists:
      return "file exists";
    case PlainCause::BadHandle:
      return "bad file handle";
  }
  return "";
}

std::string TypedName(const std::vector<TypedWord>& words, const std::string& name, bool later) {
  const TypedWord* found = nullptr;
  for (const TypedWord& word : words) {
    // The typed word is upper-cased for the comparison, so name must already be in upper case.
    // Without later the first match sticks; with it each further match replaces the one before.
    // For the words a5 and A5 and the name A5, that gives a5 or A5.
    if (UpperIntl(word.Dos) == name && (found == nullptr || later)) found = &word;
  }
  return found != nullptr ? found->Host : name;
}

namespace {

// What an error number means when the host said nothing more, in the same fixed words.
std::string NumberCause(const Conversion& conversion) {
  // 83 has no case because FailureLine words it before asking here. A number without words of its
  // own still shows: 99 ends in "(error 99)".
  switch (conversion.ErrorNumber) {
    case 25:
      return "write fault on the device";
    case 27:
      return "the device is out of paper";
    case 52:
      return "bad file handle";
    case 53:
      return "no such file or directory";
    case 57:
      return "input/output error";
    case 58:
      return "file exists";
    case 61:
      return "no space left on device";
    case 62:
      return "a read gave fewer bytes than the file should hold";
    case 64: {
      const size_t limit =
          conversion.Dos != nullptr && conversion.Dos->Host != nullptr ? conversion.Dos->Host->NameLimit : 0;
      return "the name is longer than the " + std::to_string(limit) + " bytes a name may have on this system";
    }
    case 67:
      return "permission denied: the folder takes no new file";
    case 68:
      return "unknown device";
    case 70:
      return "read-only file system";
    case 71:
      return "the device is not ready";
    case 72:
      return "unknown media type";
    case 73:
      return "the service is not available";
    case 74:
      return "not on the same device";
    case 75:
      return "permission denied";
    case 76:
      return "no such file or directory (a folder on the way is missing)";
    case 77:
      return "no such drive";
    case 78:
      return "too many open files";
    case 85:
      return "a part of the file is locked by another program";
    case 86:
      return "the file is in use by another program";
    case 87:
      return "the file is read-only";
    default:
      return "the system refused the operation (error " + std::to_string(conversion.ErrorNumber) + ")";
  }
}

std::string RefusalCause(const Conversion& conversion) {
  // Any mode but Pack gets the wording for unpacking; Usage does not come this far, as FailureLine
  // returns first.
  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  switch (conversion.Refused) {
    case Refusal::None:
      return "";
    case Refusal::NamesMissing:
      return packing ? "two file names are needed, the list and then the GRIDLEX file (lexpak --help)"
                     : "two file names are needed, the GRIDLEX file and then the list (lexpak --help)";
    case Refusal::NoLengthDigits:
      return "no digits at the end of the GRIDLEX name to give the word length (--length=N gives one)";
    case Refusal::LengthRange:
      return "the digits at the end of the GRIDLEX name give no word length from 1 to 32767 (--length=N gives one)";
    case Refusal::SameFile:
      return "the two names are the same file";
    case Refusal::SetInPlace:
      return "a set is never written in place (a device, a pipe, or an old file in a folder that takes no new file)";
    case Refusal::BadStem:
      // The stem belongs to the GRIDLEX side, which is the output when packing and the input when
      // unpacking.
      return StemRefusal(packing ? conversion.OutputName : conversion.InputName);
  }
  return "";
}

}  // namespace

std::string FailureLine(const Conversion& conversion, const std::vector<TypedWord>& words) {
  if (conversion.ErrorNumber == 0 || conversion.ConvertMode == ConvertDirection::Usage) return "";
  std::string cause = RefusalCause(conversion);
  // With names missing there is no file to blame, so the cause follows the program's name
  // directly.
  bool named = conversion.Refused != Refusal::NamesMissing;
  std::string name = conversion.CurrentFileName;
  if (cause.empty() && conversion.ErrorNumber == 83) {
    // The only way to this number: a line of the list that fills the whole line buffer; the
    // counter has counted the lines before it.
    name = conversion.InputName;
    cause = "line " + std::to_string(conversion.ProgressCount + 1) + " is longer than the " +
            std::to_string(LineBufferSize - 1) + " bytes a line may have";
  }
  if (conversion.ErrorNumber == 64 && conversion.FailureCause == PlainCause::None) {
    // The library's own length test: the name past the limit, whichever step met it.
    for (const std::string* candidate : {&conversion.InputName, &conversion.OutputName}) {
      // The output is tested last, so it wins when both names are too long. With a limit of 255, a
      // name of 256 bytes matches and one of 255 does not; if neither matches, CurrentFileName
      // stays.
      if (conversion.Dos != nullptr && candidate->size() > conversion.Dos->Host->NameLimit) name = *candidate;
    }
  }
  // A read-only old output is said so by its number more plainly than by a denial.
  if (cause.empty() && conversion.ErrorNumber != 87) cause = PlainCauseText(conversion.FailureCause);
  // Number 87 comes here even when the host gave a cause, and reads "the file is read-only".
  if (cause.empty()) cause = NumberCause(conversion);
  if (name.empty()) named = false;
  // Of two names that differ in case only, the output is the later word.
  const bool later =
      name == conversion.OutputName && (name != conversion.InputName || conversion.Refused == Refusal::SameFile);
  // If list.txt and LIST.TXT were typed and both names are LIST.TXT, a SameFile refusal shows the
  // second word; any other failure shows the first.
  return "lexpak: " + (named ? TypedName(words, name, later) + ": " : std::string()) + cause + "\n";
}
