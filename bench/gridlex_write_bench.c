#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gridlex/gridlex.h"

/* Writes the 40 MB benchmark list into a GRIDLEX file of eight-letter words through the C API,
 * in batches of whole lines read 1 MiB at a time, as a program that packs its own words would
 * (bench/run_library):  lexpak_gridlex_write_bench LIST OUTPUT */
int main(int argc, char** argv) {
  static char block[(1 << 20) + 4096];
  FILE* in = argc == 3 ? fopen(argv[1], "rb") : NULL;
  gridlex_write_options options = {8, 0, 0};
  gridlex_writer* writer = NULL;
  size_t held = 0, got, added, total = 0;
  if (argc != 3) {
    fprintf(stderr, "usage: lexpak_gridlex_write_bench LIST OUTPUT\n");
    return 2;
  }
  if (in == NULL || gridlex_create_file(argv[2], &options, &writer) != GRIDLEX_OK) return 1;
  while ((got = fread(block + held, 1, (1 << 20), in)) > 0 || held > 0) {
    size_t size = held + got, end = size;
    while (got > 0 && end > 0 && block[end - 1] != '\n') --end;
    if (gridlex_add_batch(writer, block, end, &added) != GRIDLEX_OK) return 1;
    total += added;
    memmove(block, block + end, size - end);
    held = size - end;
    if (got == 0) break;
  }
  if (gridlex_commit(writer) != GRIDLEX_OK) return 1;
  gridlex_abort(writer);
  fclose(in);
  return total == 4000000 ? 0 : 1;
}
