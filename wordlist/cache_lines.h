// Handing a buffer back to the thread that fills it. The pass's thread reads the file into
// buffers that workers then code from, and reads into each again once they are done with it.
// A line of such a buffer that a worker's processor still holds must be taken back from that
// processor before the pass's thread can write it again. On the machine this was measured on
// (15 cores of an AMD EPYC, whose cores come in groups with a cache each), those waits made
// reading the file take up to three times as long as reading it into a buffer that no other
// thread reads. Lines that no processor holds are only fetched from memory, which a processor
// does many at a time.
#pragma once

#include <string_view>

// Takes the lines that hold bytes out of every processor's caches, without changing a byte,
// where the processor offers an instruction for that; elsewhere does nothing.
void DropCacheLines(std::string_view bytes);
