/* Packs a list into a set of files of 3 to 15 letters, as lexpak LIST STEM --lengths=3-15
 * --letters --sort does, and prints what became of the lines:  pack_list words.txt W */
#include <stdio.h>

#include "gridlex/gridlex.h"

int main(int argc, char** argv) {
  int lengths[13];
  gridlex_pack_options options = {0};
  gridlex_report* report = NULL;
  gridlex_error error;
  size_t i;
  if (argc != 3) {
    fprintf(stderr, "usage: pack_list LIST STEM\n");
    return 2;
  }
  for (i = 0; i < 13; ++i) lengths[i] = (int)i + 3;
  options.lengths = lengths;
  options.length_count = 13;
  options.letters = "";
  options.sort = 1;
  error = gridlex_pack(argv[1], argv[2], &options, &report);
  if (error != GRIDLEX_OK) {
    fprintf(stderr, "pack_list: %s (%s)\n", gridlex_error_text(error), report != NULL ? report->failure : "");
  } else {
    for (i = 0; i < report->class_count; ++i) printf("%s: %lld\n", report->classes[i].label, report->classes[i].lines);
    for (i = 0; i < report->warning_count; ++i) printf("warning: %s\n", report->warnings[i]);
  }
  gridlex_free_report(report);
  return error == GRIDLEX_OK ? 0 : 1;
}
