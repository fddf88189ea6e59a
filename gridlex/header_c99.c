/* The library's header alone, as a C99 program includes it. */
#include "gridlex/gridlex.h"

int gridlex_header_compiles(void) { return GRIDLEX_OK; }
