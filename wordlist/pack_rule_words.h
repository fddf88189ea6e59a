// The packing pass that takes each line's word through the rules, a line at a time: --sort,
// several lists (--add), exclusion lists (--exclude), phrases and the letters of a grid's
// language. Each line's word goes to the output of its length:
// - in the order of the list, front-coded at once, without --sort and --add;
// - held in memory until the list has been read, then written in ascending order of its
//   bytes, each once, with --sort;
// - with --add, decided by the first list that gives it (a line of that list must keep it)
//   and then written as with --sort.
// A word that an exclusion list gives is never kept. Each output gets the words its run without
// these options keeps, in the same records.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Whether the options ask for this pass rather than the front-coded one.
struct HostOptions;
bool TakesWordsByRules(const HostOptions& options);

// Reads the exclusion lists, then the first list and each added list in turn. Sets ErrorNumber
// when it fails: a read's or a write's number as the front-coded pass gives it, or DOS's number
// for insufficient memory when the words do not fit; with --sort or --add nothing is written
// before the lists have been read. CurrentFileName names the member of a set it was writing or
// holding words for, an added or exclusion list whose read failed, or for a set the first list
// when its read failed. Paints only the progress counter, and closes nothing.
void PackRuleWords(Conversion& conversion);
