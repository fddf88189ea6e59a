// Signed decimal number parsing that never fails: no digits give 0, overflow wraps modulo 2^32.
#pragma once

#include <cstdint>
#include <string_view>

int32_t TextToLong(std::string_view text);
