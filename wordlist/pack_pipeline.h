// Packing on worker threads, for every front-coded run. The pass's thread is the producer and
// the ordered consumer: it makes every host call, cuts the list into chunks of whole lines for
// the crew to code, and writes each output's records in file order, in the writes the
// one-thread pass makes of them.
#pragma once

#include <vector>

#include "wordlist/line_chunks.h"
#include "wordlist/packed_outputs.h"
#include "wordlist/set_coder.h"

struct Conversion;  // wordlist/conversion.h

// Packs the rest of the list from where packer stands into the outputs (packer's members, in
// their order), as the one-thread pass would have packed it from there: every output gets the
// same bytes in writes of the same sizes, and the counter and every count end the same. Within
// a piece of lines the outputs' writes come in ascending order rather than in the order their
// blocks filled, so a failed write may strike another output first.
//
// When every line was read, the outputs' last records wait in packer for their end bytes. A
// failed write has set CurrentFileName to its output, its number left in the error record; a
// failed read leaves what the outputs gathered before it in packer.
FedLines PackOnWorkers(Conversion& conversion, SetPacker& packer, const std::vector<PackedOutput>& outputs);
