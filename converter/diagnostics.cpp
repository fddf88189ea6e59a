/*
 * Turns the state a conversion leaves behind, together with the words of the command line, into
 * lines of text for the user; nothing here prints or changes the conversion. FailureLine speaks
 * for a run that ended with an error number, WarningLines and ReportLines for one that ended
 * without, and each gives an empty string when the run is not its kind. They read counters,
 * members and list records that the passes fill in, so they are meaningful only after the run.
 * File names pass through TypedName, which brings back the user's spelling and escapes control
 * characters. PackReportOf computes the packing numbers and ReportLines sets them out as text.
 */
#include "converter/diagnostics.h"

#include <cstdint>
#include <utility>

#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "host/command_tail.h"
#include "host/host_files.h"
#include "textutil/control_escape.h"
#include "textutil/cp437_text.h"
#include "textutil/text_to_long.h"
#include "textutil/word_query.h"
#include "wordlist/conversion.h"
#include "wordlist/line_coder.h"
#include "wordlist/record_decoder.h"

// The views point at string literals, so they stay valid for as long as the program runs. An empty
// result means that the host gave no cause, and FailureLine and ScreenNotWrittenLine test for it
// to fall back on other words. A new cause left without a case would look like no cause at all.
std::string_view CauseText(HostCause cause) {
  switch (cause) {
    case HostCause::None:
      return "";
    case HostCause::NoSuchFile:
      return "no such file or directory";
    case HostCause::NotAFolder:
      return "a part of the path is not a directory";
    case HostCause::PermissionDenied:
      return "permission denied";
    case HostCause::IsAFolder:
      return "is a directory";
    case HostCause::NoSpace:
      return "no space left on device";
    case HostCause::QuotaExceeded:
      return "disk quota exceeded";
    case HostCause::FileTooLarge:
      return "file too large";
    case HostCause::ReadOnlyFileSystem:
      return "read-only file system";
    case HostCause::NameTooLong:
      return "file name too long";
    case HostCause::BadName:
      return "invalid file name";
    case HostCause::TooManyOpenFiles:
      return "too many open files";
    case HostCause::OutOfMemory:
      return "out of memory";
    case HostCause::InputOutput:
      return "input/output error";
    case HostCause::NoDevice:
      return "no such device, or the device is not ready";
    case HostCause::InUse:
      return "the file is in use by another program";
    case HostCause::Locked:
      return "a part of the file is locked by another program";
    case HostCause::TooManyLinks:
      return "too many levels of symbolic links";
    case HostCause::CrossDevice:
      return "not on the same device";
    case HostCause::Exists:
      return "file exists";
    case HostCause::BadHandle:
      return "bad file handle";
  }
  // Reached only by a value that is none of the cases above; it is treated as no cause.
  return "";
}

// Finds the command-line word whose upper-cased Dos form equals the name and gives its Host form,
// so the name must already be in upper case to match. A name that no word matches, such as one the
// user did not type, is shown as it stands. Both ways the result is escaped, so callers must not
// escape it again.
std::string TypedName(const std::vector<TypedWord>& words, const std::string& name, bool later) {
  const TypedWord* found = nullptr;
  for (const TypedWord& word : words) {
    // With later set, each match replaces the one before, so the last wins; without it the first
    // is kept. For the words w4 and W4 and the name W4, later gives W4 and otherwise the result is
    // w4.
    if (UpperIntl(word.Dos) == name && (found == nullptr || later)) found = &word;
  }
  return EscapeControls(found != nullptr ? found->Host : name);
}

namespace {

// What an error number means when the host said nothing more, in the same fixed words.
std::string NumberCause(const Conversion& conversion) {
  // Each path returns some text, the default included, so FailureLine has a cause to print
  // whatever the number is.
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
      // Both pointers are tested because a conversion may fail before they are set; the limit then
      // reads 0.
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
      // The number goes into the text here, since nothing else in the line would tell one unlisted
      // error from another.
      return "the system refused the operation (error " + std::to_string(conversion.ErrorNumber) + ")";
  }
}

// Gives an empty string when the driver refused nothing, which lets FailureLine go on to the other
// sources of a cause. The direction matters because packing takes the list first and the GRIDLEX
// name second, and unpacking the reverse.
std::string RefusalCause(const Conversion& conversion) {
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
      // The name of a set stands on the GRIDLEX side: the output when packing, the input when
      // unpacking.
      return StemRefusal(packing ? conversion.OutputName : conversion.InputName);
  }
  return "";
}

}  // namespace

// Only the name is escaped; the reason goes in as given, so it must already be fit to print. The
// line end is added after the escaping and so stays a real one.
std::string RefusalLine(std::string_view name, std::string_view why) {
  return "lexpak: " + EscapeControls(name) + ": " + std::string(why) + "\n";
}

std::string UncaughtLine(std::string_view what) { return "lexpak: " + EscapeControls(what) + "\n"; }

// Looks for the cause from the most exact source to the least: a refusal by the driver, then the
// over-long line of error 83, then the host's cause, then the error number. Each step runs only
// while the cause is still empty, so their order decides what the user reads. The name starts as
// the current file and is replaced where the error is known to belong to another.
std::string FailureLine(const Conversion& conversion, const std::vector<TypedWord>& words) {
  if (conversion.ErrorNumber == 0 || conversion.ConvertMode == ConvertDirection::Usage) return "";
  std::string cause = RefusalCause(conversion);
  // When names are missing there is no file to blame, so the line goes straight to the cause.
  bool named = conversion.Refused != Refusal::NamesMissing;
  std::string name = conversion.CurrentFileName;
  if (cause.empty() && conversion.ErrorNumber == 83) {
    // The only way to this number: a line of a list that fills the whole line buffer; the
    // counter has counted the lines before it, an exclusion list its own.
    name = conversion.InputName;
    int64_t line = conversion.ProgressCount + 1;
    // A negative ReadingList means the main input was being read; otherwise it is an index into
    // Lists.
    if (conversion.ReadingList >= 0) {
      const ListFile& list = conversion.Lists[static_cast<size_t>(conversion.ReadingList)];
      name = list.Name;
      line = list.Exclusion ? list.Lines + 1 : conversion.ProgressCount - list.LinesBefore + 1;
    }
    cause = "line " + std::to_string(line) + " is longer than the " + std::to_string(LineBufferSize - 1) +
            " bytes a line may have";
  }
  // When the host did report a cause, the current file name is kept and the lengths are not
  // compared.
  if (conversion.ErrorNumber == 64 && conversion.FailureCause == HostCause::None) {
    // The library's own length test: the name past the limit, whichever step met it.
    for (const std::string* candidate : {&conversion.InputName, &conversion.OutputName}) {
      // A name of exactly the limit passes. If both names are too long the output is the one
      // shown, as it is tested last.
      if (conversion.Dos != nullptr && candidate->size() > conversion.Dos->Host->NameLimit) name = *candidate;
    }
  }
  // A read-only old output is said so by its number more plainly than by a denial.
  if (cause.empty() && conversion.ErrorNumber != 87) cause = CauseText(conversion.FailureCause);
  if (cause.empty()) cause = NumberCause(conversion);
  // An empty name would leave a bare colon in the line, so the name part is dropped.
  if (name.empty()) named = false;
  // Of two names that differ in case only, the output is the later word.
  const bool later =
      name == conversion.OutputName && (name != conversion.InputName || conversion.Refused == Refusal::SameFile);
  // A typical result is "lexpak: words.txt: permission denied".
  std::string lines = "lexpak: " + (named ? TypedName(words, name, later) + ": " : std::string()) + cause + "\n";
  if (conversion.MembersCommitted > 0) {
    // The renames of a set run one after another: past the first, a failed one leaves the set
    // part new and part old, each member whole.
    std::string fresh;
    std::string old;
    // Members are renamed in the order of the vector, so the first MembersCommitted of them are
    // new and the rest old. With three members and one committed, the text is "A is new; B, C keep
    // their old contents". Reordering Members after the renames would make this line untrue.
    for (size_t i = 0; i < conversion.Members.size(); ++i) {
      std::string& list = static_cast<int64_t>(i) < conversion.MembersCommitted ? fresh : old;
      list += (list.empty() ? "" : ", ") + TypedName(words, conversion.Members[i].Name, true);
    }
    // The two verbs are chosen apart, because one side can be a single file while the other has
    // several.
    lines += "lexpak: " + fresh + (conversion.MembersCommitted == 1 ? " is new; " : " are new; ") + old +
             (static_cast<int64_t>(conversion.Members.size()) - conversion.MembersCommitted == 1
                  ? " keeps its old contents\n"
                  : " keep their old contents\n");
  }
  return lines;
}

namespace {

// The digits at the end of a name, and the word length they give as the driver reads them
// (0 when they give none).
std::string TrailingDigits(const std::string& name) {
  // Walks back from the end while it meets digits: OUT12 gives 12, W4A gives an empty string, and
  // a name made of digits alone is returned whole.
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  return name.substr(start);
}

int16_t LengthOfDigits(const std::string& digits) {
  // Only the low 16 bits are kept, read as a signed number: a value of 65540 becomes 4 and 40000
  // becomes -25536. Callers must therefore test the range and not expect a positive length.
  return static_cast<int16_t>(static_cast<uint16_t>(TextToLong(digits)));
}

std::string Warning(const std::string& text) { return "lexpak: warning: " + text + "\n"; }

// "1 word", "0 words", "2 words".
std::string Counted(int64_t number, const char* thing) {
  return std::to_string(number) + " " + thing + (number == 1 ? "" : "s");
}

// Where the line-th line of the lists read (from 1, as the counter counts them) stands: in
// which list, and which of its own lines it is.
std::pair<std::string, int64_t> ListLine(const Conversion& conversion, int64_t line) {
  std::pair<std::string, int64_t> at{conversion.InputName, line};
  for (const ListFile& list : conversion.Lists) {
    if (!list.Exclusion && line > list.LinesBefore) at = {list.Name, line - list.LinesBefore};
  }
  return at;
}

// "N lines of LIST (the first is line L)", or with several lists "N lines (the first is line L
// of LIST)".
std::string NotedLines(const Conversion& conversion, const std::vector<TypedWord>& words, int64_t count,
                       int64_t first) {
  const std::string lines = std::to_string(count) + (count == 1 ? " line" : " lines");
  // With no added list the counter's line number is already the line in the input, so no lookup is
  // needed.
  if (conversion.Options.Added.empty()) {
    return lines + " of " + TypedName(words, conversion.InputName) + " (the first is line " + std::to_string(first) +
           ")";
  }
  // The count may cover several lists, so only the first line is tied to a list by name.
  const auto [name, line] = ListLine(conversion, first);
  return lines + " (the first is line " + std::to_string(line) + " of " + TypedName(words, name) + ")";
}

// The query's words as the options gave them: "--match=C?A?E", "--anagram=AEINRST?".
std::string QueryText(const HostOptions& options) {
  std::string text;
  if (options.Match) text = "--match=" + *options.Match;
  if (options.Anagram) text += (text.empty() ? "" : " and ") + ("--anagram=" + *options.Anagram);
  // The patterns are the user's own text, so the joined result is escaped once, at the end.
  return EscapeControls(text);
}

// Unpacking with a query: when no file can hold a match, and when no word fitted.
std::string QueryWarnings(const Conversion& conversion, const std::vector<TypedWord>& words) {
  // Gives at most one warning. That no file has a fitting length explains an empty result better
  // than that no word fitted, so it is tested first.
  WordQuery query;
  if (!ReadQuery(conversion.Options, query)) return "";
  std::vector<std::pair<std::string, int16_t>> files;
  // One file and a set are brought into the same form here: without members the input and its
  // length stand for the only file.
  if (conversion.Members.empty()) files.emplace_back(conversion.InputName, conversion.WordLength);
  for (const SetMember& member : conversion.Members) files.emplace_back(member.Name, member.WordLength);
  bool any = false;
  std::string held;
  for (const auto& [name, length] : files) {
    // Once a fitting length is found, no more are tested, but the loop runs on to the end so that
    // the warning can list each file.
    any = any || FitsLength(query, static_cast<size_t>(length));
    held += (held.empty() ? "" : ", ") + TypedName(words, name) + " of " + std::to_string(length);
  }
  if (!any) {
    // The lengths come as text, perhaps several, so the singular is chosen by comparing with the
    // text 1.
    const std::string lengths = QueryLengths(query);
    return Warning("no file can hold a match: " + QueryText(conversion.Options) + " takes words of " + lengths +
                   (lengths == "1" ? " letter" : " letters") + ", and the files hold words of other lengths (" + held +
                   ")");
  }
  if (conversion.WordsWritten == 0) return Warning("no word fits " + QueryText(conversion.Options));
  return "";
}

// Where an output's word length came from, for a line that names it.
std::string LengthSource(const Conversion& conversion, int16_t length) {
  // The tests stand in order of precedence: --lengths, then --length, then the digits of the name.
  // For the output OUT4 with neither option the text is "4 letters: the digits 4 at the end of its
  // name".
  const std::string letters = std::to_string(length) + (length == 1 ? " letter" : " letters");
  if (!conversion.Options.Lengths.empty()) return letters + ": --lengths";
  if (conversion.Options.Length != 0) return letters + ": --length=" + std::to_string(conversion.Options.Length);
  return letters + ": the digits " + TrailingDigits(conversion.OutputName) + " at the end of its name";
}

}  // namespace

// The warnings are independent, so one run can give several, in the fixed order below. A failed
// run gives none, since its counters stop in the middle and FailureLine already speaks for it.
std::string WarningLines(const Conversion& conversion, const std::vector<TypedWord>& words,
                         const std::vector<std::string>& ignored) {
  if (conversion.ErrorNumber != 0 || conversion.ConvertMode == ConvertDirection::Usage) return "";
  const bool packing = conversion.ConvertMode == ConvertDirection::Pack;
  std::string lines;

  // A list without a single line is left out: that no word was kept is then no surprise.
  if (packing && conversion.ProgressCount > 0) {
    std::string empty;
    int outputs = 0;
    const auto add = [&](const std::string& name, int16_t length) {
      empty +=
          (empty.empty() ? "" : ", ") + TypedName(words, name, true) + " (" + LengthSource(conversion, length) + ")";
      ++outputs;
    };
    // With --lengths each member has its own Wrote flag; otherwise the conversion's flag speaks
    // for the one output.
    if (conversion.Options.Lengths.empty()) {
      if (!conversion.Wrote) add(conversion.OutputName, conversion.WordLength);
    } else {
      for (const SetMember& member : conversion.Members) {
        if (!member.Wrote) add(member.Name, member.WordLength);
      }
    }
    if (!empty.empty()) {
      lines += Warning("no word of the list was kept for " + empty +
                       (outputs == 1 ? "; the file holds no word" : "; these files hold no word"));
    }
  }

  if (packing && conversion.Options.MinScore && !conversion.Options.DefaultScore && conversion.ProgressCount > 0) {
    // Nothing kept, nothing below the minimum, and no score read anywhere: the list has none.
    int64_t taken = conversion.Counted.Kept + conversion.Counted.Repeated;
    // Repeats count as taken, so that words which were only duplicates do not look like a list
    // without scores. Adding the conversion's counts and the members' covers one output and a set
    // alike.
    for (const SetMember& member : conversion.Members) taken += member.Counted.Kept + member.Counted.Repeated;
    const LineCounts& dropped = conversion.Dropped;
    // One line with a score, or one below the minimum, is enough to hold the warning back, because
    // the list then does have scores.
    if (taken == 0 && dropped.BelowMinimum == 0 && dropped.Scored == 0 && dropped.NoScore > 0) {
      lines += Warning("no line of " + TypedName(words, conversion.InputName) +
                       " has a score, so --min-score=" + std::to_string(*conversion.Options.MinScore) +
                       " kept nothing; --default-score=N gives the entries without one the score N");
    }
  }

  if (packing && conversion.Options.DefaultScore && !conversion.Options.MinScore) {
    lines += Warning("--default-score=" + std::to_string(*conversion.Options.DefaultScore) +
                     " changes nothing without --min-score");
  }

  // Left out with --lengths, where the lengths do not come from this one option.
  if (conversion.Options.Length != 0 && conversion.Options.Lengths.empty()) {
    const std::string& name = packing ? conversion.OutputName : conversion.InputName;
    const std::string digits = TrailingDigits(name);
    // A name without digits gives 0, and the test for at least 1 below drops that as well as
    // values that turned negative in 16 bits. So --length=5 with OUT4 warns, while --length=4 with
    // OUT4, or --length=5 with OUT, does not.
    const int16_t named = digits.empty() ? 0 : LengthOfDigits(digits);
    if (named >= 1 && named != conversion.Options.Length) {
      const std::string length = std::to_string(conversion.Options.Length);
      lines += Warning("--length=" + length + " differs from the word length " + std::to_string(named) +
                       " that the digits at the end of " + TypedName(words, name, packing) + " give; " +
                       (packing ? "reading the file back needs --length=" + length + " too"
                                : "the file was read as words of " + length + " letters"));
    }
  }

  // GridlexLength above 0 marks an input that looks packed already. It also holds back the two
  // warnings on encoding and blanks below, which would advise on a list that is probably none.
  if (packing && conversion.GridlexLength > 0) {
    lines +=
        Warning(TypedName(words, conversion.InputName) + " looks like a GRIDLEX file, not a list; to unpack it, add /");
  }

  // A GRIDLEX file's bytes of 80h or more are code page 437 letters: no encoding to convert.
  if (packing && conversion.NotUtf8.Count > 0 && conversion.GridlexLength == 0) {
    // The count and the first line follow the counter over the main and added lists; NotedLines
    // turns the first into a line of its own list.
    const int64_t count = conversion.NotUtf8.Count;
    lines +=
        Warning(NotedLines(conversion, words, count, conversion.NotUtf8.First) + " " + (count == 1 ? "holds" : "hold") +
                " bytes of 80h or more that are not UTF-8 and " + (count == 1 ? "was" : "were") +
                " read as code page 437; convert a "
                "Latin-1 or Windows-1252 list to UTF-8 first (iconv -f WINDOWS-1252 -t UTF-8)");
  }

  // With --phrases the blanks belong to the entry and nothing is cut off, so there is nothing to
  // report.
  if (packing && conversion.NotUtf8.Phrases > 0 && !conversion.Options.Phrases && conversion.GridlexLength == 0) {
    const int64_t count = conversion.NotUtf8.Phrases;
    lines += Warning(NotedLines(conversion, words, count, conversion.NotUtf8.FirstPhrase) + " " +
                     (count == 1 ? "holds" : "hold") +
                     " blanks inside the entry before the \";\" (ice cream;50), of which only the first word was "
                     "taken; --phrases takes the whole entry");
  }

  // A list that gave nothing was probably not the list meant.
  for (const ListFile& list : conversion.Lists) {
    // The handle test limits this to lists that have a handle recorded; for others a count of no
    // words says nothing about their contents.
    if (packing && list.Words == 0 && list.Handle > 0) {
      lines += Warning(TypedName(words, list.Name) + (list.Exclusion ? " (--exclude)" : " (--add)") +
                       " gave no word at all");
    }
  }

  if (!packing) lines += QueryWarnings(conversion, words);

  if (!packing && !conversion.LayoutBreakName.empty()) {
    lines += Warning(TypedName(words, conversion.LayoutBreakName) + " breaks the GRIDLEX layout at offset " +
                     std::to_string(conversion.LayoutBreak) +
                     " (from 0); it is probably no GRIDLEX file, or not one of this word length");
  }

  if (!ignored.empty()) {
    std::string names;
    // Each word is taken by value because RestoreTypedName works on the string it is given, and
    // the caller's vector must stay as it is.
    for (std::string word : ignored) {
      RestoreTypedName(word);
      names += (names.empty() ? "" : ", ") + TypedName(words, word, true);
    }
    // Comes last and for both directions, as spare names do not depend on what the pass did.
    lines += Warning("only two names are used; ignored: " + names);
  }
  return lines;
}

// Unpacking reports the totals and then a line for each file read; packing reports the classes of
// lines and then a line for each output. A failed run or a usage screen has no numbers worth
// showing and gives an empty string.
std::string ReportLines(const Conversion& conversion, const std::vector<TypedWord>& words) {
  if (conversion.ErrorNumber != 0 || conversion.ConvertMode == ConvertDirection::Usage) return "";
  if (conversion.ConvertMode == ConvertDirection::Unpack) {
    std::string lines = "words read: " + std::to_string(conversion.WordsRead) +
                        "\nwritten: " + std::to_string(conversion.WordsWritten) + "\n";
    // A single file has no member record, so its line repeats the total; for a set the members
    // below carry their own counts.
    if (conversion.Members.empty()) {
      lines += TypedName(words, conversion.InputName) + ": " + Counted(conversion.WordsRead, "word") + "\n";
    }
    for (const SetMember& member : conversion.Members) {
      lines += TypedName(words, member.Name) + ": " + Counted(member.WordsRead, "word") + "\n";
    }
    return lines;
  }
  const PackReport report = PackReportOf(conversion, words);
  std::string lines;
  for (const auto& [label, number] : report.Classes) lines += label + ": " + std::to_string(number) + "\n";
  for (const PackReport::Output& output : report.Outputs) {
    lines +=
        output.Name + ": " + Counted(output.Counted.Kept, "word") + ", " + Counted(output.Counted.Bytes, "byte") + "\n";
  }
  return lines;
}

// Gathers the numbers apart from their layout. The classes are listed in the order they are shown,
// and their labels become the text before each colon in ReportLines.
PackReport PackReportOf(const Conversion& conversion, const std::vector<TypedWord>& words) {
  PackReport report;
  // An empty Members means one output, whose counts stand in the conversion itself.
  if (conversion.Members.empty()) {
    report.Outputs.push_back({TypedName(words, conversion.OutputName, true), conversion.Counted});
  } else {
    for (const SetMember& member : conversion.Members) {
      report.Outputs.push_back({TypedName(words, member.Name, true), member.Counted});
    }
  }
  // Sums over the outputs, so the classes describe the whole run even when a set splits the words
  // among files.
  int64_t kept = 0;
  int64_t repeated = 0;
  for (const PackReport::Output& output : report.Outputs) {
    kept += output.Counted.Kept;
    repeated += output.Counted.Repeated;
  }
  const LineCounts& dropped = conversion.Dropped;
  // Every line that no class above took holds a word of a length no output takes.
  const int64_t otherLengths = conversion.ProgressCount - kept - repeated - dropped.Total();
  std::vector<std::pair<std::string, int64_t>>& classes = report.Classes;
  classes.emplace_back("lines read", conversion.ProgressCount);
  classes.emplace_back("kept", kept);
  classes.emplace_back("repeated", repeated);
  // The classes of several lists and exclusion lists, only where they can hold a line.
  if (!conversion.Options.Added.empty() || !conversion.Options.Excluded.empty()) {
    classes.emplace_back("given by an earlier list", dropped.EarlierList);
    classes.emplace_back("excluded", dropped.Excluded);
  }
  classes.emplace_back("other lengths", otherLengths);
  classes.emplace_back("below the minimum score", dropped.BelowMinimum);
  classes.emplace_back("no score", dropped.NoScore);
  classes.emplace_back("unusable character", dropped.Unusable);
  classes.emplace_back("no word", dropped.NoWord);
  return report;
}

// Worded as a warning, not a failure, because it concerns the screen and not the converted file.
// When the host names no cause, general words take its place so the line does not end at the
// colon.
std::string ScreenNotWrittenLine(HostCause cause) {
  const std::string_view why = CauseText(cause);
  return Warning("the screen could not be written to standard output: " +
                 std::string(why.empty() ? "the write failed" : why));
}
