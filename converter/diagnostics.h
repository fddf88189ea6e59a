// Every line a run writes on standard error, for a person to read and a script to grep, built
// here and nowhere else: the refusal of a command line before anything is opened, and once the
// screen has ended the cause of a failure ("lexpak: NAME: cause"), the warnings of a run that
// succeeded but probably did not do what was meant ("lexpak: warning: ..."), and the report.
// They never change the bytes written or the exit code. Every name in them has its control
// characters escaped, so that each line is one the program wrote.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_files.h"
#include "host/typed_word.h"
#include "wordlist/line_counts.h"
struct Conversion;  // wordlist/conversion.h

// The fixed English words for what a host found.
std::string_view CauseText(HostCause cause);

// The name as the user typed it, for a name of the conversion (upper-cased, "\" between
// folders): the typed word it came from (a set's members are words of the line too); the
// name itself when no word matches. Of two words that both match (names
// that differ in case only), the first, or with later the last.
std::string TypedName(const std::vector<TypedWord>& words, const std::string& name, bool later = false);

// The line, with its line feed, of a command line refused before anything is opened: the
// argument or name as typed, and why.
std::string RefusalLine(std::string_view name, std::string_view why);

// The line of a failure that no step of the run caught (memory run out outside a pass, say).
std::string UncaughtLine(std::string_view what);

// The one line, with its line feed, that says why the conversion failed; "" after success
// and the usage screen.
std::string FailureLine(const Conversion& conversion, const std::vector<TypedWord>& words);

// The warnings of a conversion that succeeded, one line each with its line feed, in a fixed
// order; "" when there is none or the run failed. ignored: the words of the command tail past
// the two names.
std::string WarningLines(const Conversion& conversion, const std::vector<TypedWord>& words,
                         const std::vector<std::string>& ignored);

// The report of a conversion that succeeded (--report), one "label: number" line each with its
// line feed: what became of every line of the list, then what each output took; "" when the
// run failed.
std::string ReportLines(const Conversion& conversion, const std::vector<TypedWord>& words);

// What --report says of a packing run that succeeded, as a record: the classes of the lines in
// the order the lines stand (those of several lists only with --add or --exclude), and what
// each output took.
struct PackReport {
  struct Output {
    std::string Name;
    OutputCounts Counted;
  };
  std::vector<std::pair<std::string, int64_t>> Classes;
  std::vector<Output> Outputs;
};
PackReport PackReportOf(const Conversion& conversion, const std::vector<TypedWord>& words);

// The warning for a screen whose text could not be written to standard output at the end,
// with what the system said; the exit code stays the conversion's.
std::string ScreenNotWrittenLine(HostCause cause);
