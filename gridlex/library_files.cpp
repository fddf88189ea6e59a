/*
 * Sets up the DOS-layer state of one handle from its path, settles the handle's word length and
 * keeps the host's reason when a DOS call fails.
 */
#include "gridlex/library_files.h"

#include <vector>

#include "converter/diagnostics.h"
#include "converter/gridlex_name.h"
#include "host/command_tail.h"
#include "host/default_host.h"
#include "textutil/cp437_text.h"

void OpenLibraryFiles(LibraryFiles& files, const std::string& path) {
  // Found by its own spelling, as a name of the command line is.
  const TypedWord word = TypedNameWord(path);
  files.Files = MakeHostFiles(std::vector<TypedWord>{word});
  files.Dos.Host = files.Files.get();
  files.Name = UpperIntl(word.Dos);
}

gridlex_error ChooseWordLength(int asked, const char* path, size_t& length) {
  const int chosen = asked != 0 ? asked : path != nullptr ? WordLengthFromName(path) : 0;
  // A name whose digits give 40000 is refused with GRIDLEX_ERROR_NO_LENGTH, while 40000 asked for
  // gives GRIDLEX_ERROR_ARGUMENT.
  if (chosen < 1 || chosen > 32767) return asked != 0 ? GRIDLEX_ERROR_ARGUMENT : GRIDLEX_ERROR_NO_LENGTH;
  length = static_cast<size_t>(chosen);
  return GRIDLEX_OK;
}

gridlex_error FailWithCause(LibraryFiles& files, gridlex_error error) {
  files.Cause = std::string(CauseText(DosFailureCause(files.Dos)));
  return error;
}
