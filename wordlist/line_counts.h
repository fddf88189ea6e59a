// What became of the lines of a list that was packed (--report): each line counts once, in the
// first class that holds it. The classes a pass finds only where a line goes through the rules
// are counted there; "other lengths" is what is left of the lines read.
#pragma once

#include <cstdint>

// The lines that gave no word to any output, by why.
struct LineCounts {
  int64_t NoWord = 0;        // blank, or nothing left after --letters
  int64_t Unusable = 0;      // a character code page 437 lacks (with --letters, not a letter)
  int64_t NoScore = 0;       // --min-score and no score
  int64_t BelowMinimum = 0;  // --min-score and a score below it (the default score too)
  // With --exclude and --add: its word is excluded; an earlier list gave its word.
  int64_t Excluded = 0;
  int64_t EarlierList = 0;
  // Not a class: the lines whose score the rules read, kept or not, so that a run can tell a
  // list with no score at all from one whose scores were all too low.
  int64_t Scored = 0;

  LineCounts& operator+=(const LineCounts& more) {
    NoWord += more.NoWord;
    Unusable += more.Unusable;
    NoScore += more.NoScore;
    BelowMinimum += more.BelowMinimum;
    Excluded += more.Excluded;
    EarlierList += more.EarlierList;
    Scored += more.Scored;
    return *this;
  }
  int64_t Total() const { return NoWord + Unusable + NoScore + BelowMinimum + Excluded + EarlierList; }
};

// Lines noted as they are read, for the warnings. Count and First: the lines read as code page
// 437 because they hold bytes of 80h or more that are not UTF-8 (a list in Latin-1 or
// Windows-1252, most likely). Phrases and FirstPhrase: the lines whose text before their ";"
// holds a blank inside ("ice cream;50"), of which only the first word is taken without
// --phrases. Line numbers count from 1; 0 while there is none.
struct NotUtf8Lines {
  int64_t Count = 0;
  int64_t First = 0;
  int64_t Phrases = 0;
  int64_t FirstPhrase = 0;

  // Adds the lines that more counted, numbered from the line after linesBefore.
  void Add(const NotUtf8Lines& more, int64_t linesBefore) {
    if (more.Count != 0 && Count == 0) First = linesBefore + more.First;
    Count += more.Count;
    if (more.Phrases != 0 && Phrases == 0) FirstPhrase = linesBefore + more.FirstPhrase;
    Phrases += more.Phrases;
  }
};

// What one output took of the words of its length, and the bytes written to it.
struct OutputCounts {
  int64_t Kept = 0;      // written as a record
  int64_t Repeated = 0;  // equal to the word kept before it (with --sort, to one kept at all)
  int64_t Bytes = 0;
};
