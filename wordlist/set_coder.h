// The line coder of a set pass: takes the first word of each line of an ASCII list, as the
// line rules give it, and front-codes it into the records of the member of the set whose
// word length it has, against that member's last word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/host_options.h"
#include "wordlist/gathered_output.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/packed_outputs.h"

// Words of up to ChunkedWords bytes are coded as ChunkedWords bytes at once, the bytes past
// their end 0: every such word takes the same steps whatever its length, so that a list whose
// lines change length from one to the next costs no mispredicted branch per line for it.
constexpr size_t WordChunks = 4;  // of 64 bits
constexpr size_t ChunkedWords = 8 * WordChunks;

// One member's coder: the previous word and the records gathered towards its next write.
struct MemberCoder {
  alignas(16) uint64_t Prev[WordChunks] = {};   // the last word written, for a chunked word
  alignas(16) uint64_t Masks[WordChunks] = {};  // the bytes that belong to a word, all ones
  // Length, the records and their state; Token and Prev for words longer than ChunkedWords.
  PackOutput Output;
  size_t Block = OutputBlock;  // the records that fill a block, to be written or moved aside
};

// The coder of a set pass: a line's word goes to the member of its length.
struct SetPacker {
  std::vector<MemberCoder> Members;  // in the order of the conversion's members
  std::vector<int8_t> MemberOf;      // by word length: the member's index, or -1
  WordRules Rules;
  RuleBytesAhead Ahead;  // where the rule bytes lie in the bytes read ahead
  int Full = -1;         // a member whose records have filled a block, to be written first
  // The lines before those the next call is given, which number the lines it notes.
  int64_t LinesBefore = 0;
  NotUtf8Lines NotUtf8;
};

// A coder for the outputs, by the rules of options, each previous word blanks (as a run starts)
// or, with blankPrev false, zero bytes, which no word's bytes equal. A member's records fill a
// block at block bytes: a block for a write, or less for a coder whose records are moved aside.
SetPacker StartSetPacker(const HostOptions& options, const std::vector<PackedOutput>& outputs, bool blankPrev,
                         size_t block = OutputBlock);

// Makes every member's previous word zero bytes, which no word's bytes equal, and clears what
// the packer has gathered and counted: the packer of a chunk of lines coded on its own, whose
// first record for each member is then a whole word.
void RestartSetPacker(SetPacker& packer);

// The last word member coded, its Length bytes, into word (the previous word it started with
// when it has coded none).
void CopyLastWord(const MemberCoder& member, char* word);

// Makes word (Length bytes) the last word member coded: the coder goes on after it.
void SetLastWord(MemberCoder& member, const char* word);

// Codes the lines that lie whole in bytes from taken on, until they run out or a member's
// records fill a block (Full says which); moves taken past them and returns how many there
// were. Each line is the one the line reader would give. Ahead must be cleared when bytes are new.
int64_t PackSetWholeLines(SetPacker& packer, std::string_view bytes, size_t& taken);

// Codes a line as the line reader (DosReadLine) gave it; sets Full when its member filled a block.
void PackSetReadLine(SetPacker& packer, std::string_view line);
