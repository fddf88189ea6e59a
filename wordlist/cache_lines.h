// Handing a buffer back to the thread that fills it. The pass's thread reads the file into
// buffers that workers then code from, and reads into each again once they are done with it.
// A line of such a buffer that a worker's processor still holds must first be taken from that
// processor before the pass's thread can write it, and on a machine whose processors share no
// cache (the cores of one chip come in groups), those waits made reading the file take up to
// three times as long as reading it into a buffer of the reader's own. Lines that no processor
// holds are only fetched from memory, which the processor does many at a time.
#pragma once

#include <string_view>

// Takes the lines that hold bytes out of every processor's caches, without changing a byte,
// where the processor offers an instruction for that; elsewhere does nothing.
void DropCacheLines(std::string_view bytes);
