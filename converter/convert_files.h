// The conversion driver: checks the request, prepares both files, runs one pass, and
// closes both files on every path.
#pragma once

struct Conversion;  // wordlist/conversion.h

void ConvertFiles(Conversion& conversion);
