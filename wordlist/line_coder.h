// The line coder of the packing pass: takes the first word of each line of an ASCII list, as
// the line rules give it, and front-codes it against the word written before into GRIDLEX
// records, gathered towards the next write of a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_options.h"
#include "wordlist/line_word.h"

struct Conversion;  // wordlist/conversion.h

// The line buffer of the line reader: the longest line read whole has one byte less.
constexpr size_t LineBufferSize = 2048;

// What changes with every line, apart from the rest: the loop over the lines works on a copy
// of it that can stay in registers, where bytes stored into the buffers might otherwise be
// any variable in memory and force it to be read again.
struct LineState {
  char* Token = nullptr;   // the line's word, upper-cased
  char* Prev = nullptr;    // the last word written (zero bytes before the first)
  uint64_t ShortPrev = 0;  // Prev of a short word (gridlex_format.h)
  size_t Gathered = 0;     // bytes of Records waiting to be written
  int64_t Kept = 0;        // words written as records
  int64_t Repeated = 0;    // words equal to the one written before
  int64_t Blank = 0;       // lines of no rule byte with no word, which the rules never saw
};

// Nothing gathered and nothing counted: the state of a coder that begins a chunk of its own.
inline void StartCounting(LineState& state) {
  state.Gathered = 0;
  state.Kept = 0;
  state.Repeated = 0;
  state.Blank = 0;
}

// One output of the coder: the length of the words it takes, the previous word and the records
// gathered towards its next write. Everything that belongs to one output is here, apart from
// what belongs to the list that is read.
struct PackOutput {
  size_t Length = 0;    // WordLength
  std::string Words;    // room for Token and Prev
  std::string Records;  // OutputBlock bytes and room for one more record
  LineState State;
};

struct LineCoder {
  PackOutput Output;
  WordRules Rules;
  RuleBytesAhead Ahead;  // where the rule bytes lie in the bytes read ahead
  // The lines before those the next call is given, which number the lines it notes.
  int64_t LinesBefore = 0;
  NotUtf8Lines NotUtf8;
};

// A coder for the conversion's word length, its previous word taken from PrevWord.
LineCoder StartLineCoder(const Conversion& conversion);
// A coder for words of length, after prevWord ("" for none: a chunk of its own), by the rules
// of options.
LineCoder StartLineCoder(size_t length, std::string_view prevWord, const HostOptions& options);

// Codes the lines that lie whole in bytes from taken on, until they run out or the gathered
// records fill a block; moves taken past them and returns how many there were. Each line is
// the one the line reader would give. Ahead must be cleared when bytes are new.
int64_t PackWholeLines(LineCoder& coder, std::string_view bytes, size_t& taken);

// The first of bytes from taken on that does not begin a plain line, or the end: the start
// of the line that holds the next rule byte (ahead keeps where they lie). A line whose end is
// the last byte before it may still be cut short there (its carriage return wants the byte
// after it), and then goes with the lines that are tested. taken itself when the rules take
// no line as plain.
size_t PlainLinesEnd(const WordRules& rules, RuleBytesAhead& ahead, std::string_view bytes, size_t taken);

// Codes a line as the line reader (DosReadLine) gave it.
void PackReadLine(LineCoder& coder, std::string_view line);

// How far the lines of bytes lie whole, as PackWholeLines takes them: up to the last line end,
// unless a line there is too long for the line buffer.
size_t WholeLinesIn(std::string_view bytes);

// Moves the lines counted so far by class (the rules' counts and the blank lines) into the
// conversion's, for --report.
void TakeLineCounts(Conversion& conversion, LineCoder& coder);
