// What a run is asked to do, with the numbers the conversion record has always held for it.
#pragma once

#include <cstdint>

enum class ConvertDirection : int16_t { Usage = 0, Pack = 1, Unpack = 2 };
