// Unpacking on worker threads. The pass's thread is the producer and the ordered writer: it
// reads the file into a pool of blocks, cuts the bytes into chunks for the crew to rebuild,
// and gathers the rebuilt chunks in file order into the writes a one-thread pass makes.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Unpacks the rest of the file (of known length) from ReadPosition on, as the one-thread loop
// would: the same bytes, host calls, counter and failures.
void UnpackOnWorkers(Conversion& conversion);
