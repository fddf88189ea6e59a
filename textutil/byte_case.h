// Case conversion in place by the ASCII rule plus a table of letter pairs above code 127.
#pragma once

#include <string>
#include <string_view>

// A pair table holds whole pairs: byte 2k is the small (or accented) letter, 2k+1 its capital.
void UpperByTable(std::string& text, std::string_view table);
void LowerByTable(std::string& text, std::string_view table);
