// The stretch of bytes that one set of line masks (LineMasksOf in byte_scan.h) covers, for the
// passes that cut lines and records from the masks alone: a span is cut only where MaskReach
// bytes can be read, so that a word that ends in it can be loaded eight bytes at a time.
#pragma once

#include <cstddef>

constexpr size_t MaskSpan = 64;
constexpr size_t MaskReach = MaskSpan + 8;
