// Packing a set on worker threads. The pass's thread is the producer and the ordered consumer,
// as for one output: it makes every host call, cuts the list into chunks of whole lines for the
// crew to code, and gathers each member's records in file order into the writes the one-thread
// set pass makes of it.
#pragma once

#include "wordlist/set_coder.h"

struct Conversion;  // wordlist/conversion.h

// Packs the rest of the list from where packer stands, as the one-thread set pass would have
// packed it from there: every member gets the same bytes in writes of the same sizes, and the
// counter and every count end the same. Within a piece of lines the members' writes come in
// ascending order rather than in the order their blocks filled, so a failed write may strike
// another member first. Returns false when the pass failed (ErrorNumber and CurrentFileName
// set); else the members' records wait in packer for their end bytes.
bool PackSetOnWorkers(Conversion& conversion, SetPacker& packer);
