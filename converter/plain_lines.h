// The lines a run writes on standard error once its screen has ended, for a person to read
// and a script to grep: the plain cause of a failure ("lexpak: NAME: cause"), the warnings of
// a run that succeeded but probably did not do what was meant ("lexpak: warning: ..."), and the
// report. They never change the bytes written or the exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/typed_word.h"
#include "wordlist/conversion.h"

// The fixed English words for what a host found.
std::string_view PlainCauseText(PlainCause cause);

// The name as the user typed it, for a name of the conversion (upper-cased, "\" between
// folders): the typed word it came from (a set's members are words of the line too); the
// name itself when no word matches. Of two words that both match (names
// that differ in case only), the first, or with later the last.
std::string TypedName(const std::vector<TypedWord>& words, const std::string& name, bool later = false);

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

// The warning for a screen whose text could not be written to standard output at the end,
// with what the system said; the exit code stays the conversion's.
std::string ScreenNotWrittenLine(PlainCause cause);
