#include "host/background_thread.h"

// Windows has no policy of the kind; a lower priority would let other programs starve the
// workers instead.
void MarkAsBackgroundThread() {}
