// A name for a line of standard error: the control characters a file name may hold (a line
// feed, a tab, an escape) written as C escapes, so that each line on standard error is one
// the program wrote and no name can start a line of its own or move a terminal's cursor.
#pragma once

#include <string>
#include <string_view>

// text with each byte below 20h and 7Fh escaped: \n, \t, \r, and \xHH for the rest; a
// backslash stays as it is (a Windows path is full of them). Every other byte is unchanged.
std::string EscapeControls(std::string_view text);
