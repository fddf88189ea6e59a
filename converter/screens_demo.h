// Screens painted the way the program paints them, for watching the terminal presenter
// at work: the program screens_demo shows one on its own terminal, and the terminal test
// paints the same one into a store of its own to know what the terminal must show.
#pragma once

#include <string_view>

struct Conversion;  // wordlist/conversion.h

// "result": a failed unpacking with an accented name; "glyphs": every character code
// from 1 to 255 in a row; "counter": a conversion screen whose counter runs to 300,000.
// False for any other name.
bool PaintDemoScreen(Conversion& conversion, std::string_view which);
