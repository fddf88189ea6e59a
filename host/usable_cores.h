// How many processors this process may run on at once, as the machine allows it (an affinity
// mask set by taskset or a job object counts, not only the processors fitted).
#pragma once

#include <cstddef>

// At least 1.
size_t UsableCores();
