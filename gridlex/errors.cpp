/*
 * Maps each error code to a string literal through one switch, so the result stays valid for the
 * whole run and is not freed by the caller.
 */
#include "gridlex/gridlex.h"

const char* gridlex_error_text(gridlex_error error) {
  switch (error) {
    case GRIDLEX_OK:
      return "no error";
    case GRIDLEX_ERROR_ARGUMENT:
      return "an argument is missing or out of its range";
    case GRIDLEX_ERROR_NO_LENGTH:
      return "no word length is given, and the name ends in no digits that give one";
    case GRIDLEX_ERROR_OPEN:
      return "the file could not be opened or created";
    case GRIDLEX_ERROR_READ:
      return "a read of the file failed";
    case GRIDLEX_ERROR_WRITE:
      return "a write of the file failed";
    case GRIDLEX_ERROR_MEMORY:
      return "memory ran out";
    case GRIDLEX_ERROR_LENGTH:
      return "a word is not of the file's word length";
    case GRIDLEX_ERROR_CHARACTER:
      return "a word holds a character that code page 437 lacks, or a blank";
    case GRIDLEX_ERROR_QUERY:
      return "the pattern or the anagram letters are not one";
    case GRIDLEX_ERROR_STATE:
      return "the call comes out of turn";
  }
  // Reached by a number outside the enum, such as 11 from a C caller; without a default label,
  // compilers can warn of a new code lacking its case.
  return "an unknown error";
}
