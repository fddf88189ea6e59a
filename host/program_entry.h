// The program's own start, called by the entry of the host it is built for
// (host/posix/entry.cpp, host/win32/entry.cpp), which hands it the command line's words in
// UTF-8 with the standard streams ready for bytes.
#pragma once

#include <string>
#include <vector>

// arguments: the words after the program's name. Returns the exit code.
int ProgramMain(const std::vector<std::string>& arguments);
