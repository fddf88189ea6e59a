// Built with -municode: Windows hands the words as UTF-16, which the narrow main would get
// only through the console's code page, losing every letter that page lacks.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/program_entry.h"
#include "host/win32/arguments.h"

int wmain(int argc, wchar_t** argv) {
  // The C library's text mode would write CR LF for every LF of the help text and the
  // refusals, and read a list from standard input with its CR bytes taken away and stop at
  // Ctrl-Z: the streams carry the same bytes as on POSIX.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return ProgramMain(WideArguments(argc, argv));
}
