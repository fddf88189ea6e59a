/* Prints the words of a GRIDLEX file, one a line, as UTF-8; with a pattern, only those that
 * match it:  read_words W5 'C?A?E' */
#include <stdio.h>

#include "gridlex/gridlex.h"

int main(int argc, char** argv) {
  gridlex_read_options options = {0};
  gridlex_reader* reader = NULL;
  const char* word = NULL;
  size_t size = 0;
  gridlex_error error;
  if (argc < 2) {
    fprintf(stderr, "usage: read_words FILE [PATTERN]\n");
    return 2;
  }
  options.utf8 = 1;
  options.match = argc > 2 ? argv[2] : NULL;
  error = gridlex_open_file(argv[1], &options, &reader);
  while (error == GRIDLEX_OK && (error = gridlex_next(reader, &word, &size)) == GRIDLEX_OK && word != NULL) {
    printf("%s\n", word);
  }
  if (error != GRIDLEX_OK) {
    fprintf(stderr, "read_words: %s: %s (%s)\n", argv[1], gridlex_error_text(error),
            reader != NULL ? gridlex_reader_cause(reader) : "");
  }
  gridlex_close(reader);
  return error == GRIDLEX_OK ? 0 : 1;
}
