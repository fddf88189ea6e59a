// Names on a screen row that has no room for them: shortened in the middle, so that a row
// never runs past column 80 nor wraps into the next one, and what a person needs to know the
// file by (where it starts and the file's own name at its end) stays in view.
#pragma once

#include <cstddef>
#include <string>

// name as it shows in width columns: whole when it fits; otherwise its start, "..." and its
// end, width characters in all. The end is the last path part (after the last "\"), whole
// and with its "\" when it fits beside the three dots, the start taking the rest; when it
// does not, the start and the end share the room, the end taking the odd column. A width too
// small for the dots and one character gives the name's first width characters.
std::string ShortenName(const std::string& name, size_t width);

struct NamePair {
  std::string First;
  std::string Second;
};
// Two names that share width columns (the two names of the result screen's row 9, the fixed
// text between and after them left out of width): each has half of it, the second the odd
// column, and a name shorter than its half gives what it leaves to the other; each is then
// shortened by ShortenName to its room.
NamePair ShortenNamePair(const std::string& first, const std::string& second, size_t width);
