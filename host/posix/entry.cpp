/*
 * Passes the arguments after the program's name to ProgramMain.
 */
#include "host/program_entry.h"

int main(int argc, char** argv) { return ProgramMain(std::vector<std::string>(argv + 1, argv + argc)); }
