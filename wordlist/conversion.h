// One conversion: its request, its state and its result, the three records the main sequence
// owns and hands to the driver, the passes and the screens. A step that reads only one of them
// takes that record.
#pragma once

#include "wordlist/conversion_request.h"
#include "wordlist/conversion_result.h"
#include "wordlist/conversion_state.h"

struct Conversion : ConversionRequest, ConversionState, ConversionResult {};
