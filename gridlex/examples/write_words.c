/* Writes the words of standard input, one a line in UTF-8, into a GRIDLEX file, sorted and each
 * once; the word length is the number at the end of the name:  write_words W5 < words.txt */
#include <stdio.h>
#include <string.h>

#include "gridlex/gridlex.h"

int main(int argc, char** argv) {
  gridlex_write_options options = {0};
  gridlex_writer* writer = NULL;
  char line[4096];
  gridlex_error error;
  if (argc != 2) {
    fprintf(stderr, "usage: write_words FILE < LIST\n");
    return 2;
  }
  options.sort = 1;
  options.utf8 = 1;
  error = gridlex_create_file(argv[1], &options, &writer);
  while (error == GRIDLEX_OK && fgets(line, sizeof line, stdin) != NULL) {
    size_t size = strcspn(line, "\r\n");
    /* Words of other lengths are left out, as lexpak leaves them. */
    error = gridlex_add(writer, line, size);
    if (error == GRIDLEX_ERROR_LENGTH || error == GRIDLEX_ERROR_CHARACTER) error = GRIDLEX_OK;
  }
  if (error == GRIDLEX_OK) error = gridlex_commit(writer);
  if (error != GRIDLEX_OK) {
    fprintf(stderr, "write_words: %s: %s (%s)\n", argv[1], gridlex_error_text(error),
            writer != NULL ? gridlex_writer_cause(writer) : "");
  }
  gridlex_abort(writer);
  return error == GRIDLEX_OK ? 0 : 1;
}
