// Packing on worker threads. The pass's thread is the producer and the ordered consumer: it
// makes every host call, cuts the list into chunks of whole lines for the crew to code, and
// gathers the coded chunks in file order into the writes a one-thread pass makes.
#pragma once

#include "wordlist/line_coder.h"

struct Conversion;  // wordlist/conversion.h

// Packs the rest of the list from where coder stands, as the one-thread loop would have
// packed it from there: the same bytes, host calls, counter and failures. Ends the output.
void PackOnWorkers(Conversion& conversion, LineCoder& coder);
