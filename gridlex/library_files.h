// What a reader and a writer of the library share: the files of the platform behind the DOS
// layer, one set for each handle, so that handles share nothing; the name a UTF-8 path takes
// there; and the host's cause of a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dos/dos_error.h"
#include "gridlex/gridlex.h"
#include "host/host_files.h"

struct LibraryFiles {
  std::unique_ptr<HostFiles> Files;
  DosLibrary Dos;
  std::string Name;   // the path as the DOS layer takes it
  std::string Cause;  // what the host said of the last failure, or ""
};

// The files of one handle for the file at path (UTF-8).
void OpenLibraryFiles(LibraryFiles& files, const std::string& path);

// Notes the host's cause of the DOS layer's last failure and returns error.
gridlex_error FailWithCause(LibraryFiles& files, gridlex_error error);

// The word length of a handle: the one asked for, unless 0, else the one the digits at the end
// of path give (a handle in memory, path null, has none). GRIDLEX_ERROR_ARGUMENT for a length
// asked for outside 1 to 32767, GRIDLEX_ERROR_NO_LENGTH when the name gives none.
gridlex_error ChooseWordLength(int asked, const char* path, size_t& length);
