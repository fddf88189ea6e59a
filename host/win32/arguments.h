// The command line's words as wmain receives them on Windows, for host/command_tail.h.
#pragma once

#include <string>
#include <vector>

// argv[1] to argv[argc - 1], one word each, from UTF-16 to UTF-8, which BuildCommandTail
// takes to code page 437 by the same table and rules as on POSIX. A lone surrogate, which no
// name can hold, becomes a character code page 437 lacks.
std::vector<std::string> WideArguments(int argc, wchar_t** argv);
