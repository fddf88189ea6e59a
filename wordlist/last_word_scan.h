// The last word that a stretch of a GRIDLEX file rebuilds, found from its end. Unpacking on
// workers needs, for each chunk, the word the next chunk is rebuilt on; rebuilding the chunk
// to learn it would cost as much as the chunk's own work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The last word that the bytes of parts (in file order, read as one stretch that begins where
// no record is open) rebuild on a word before of length bytes, each of them the byte
// placeholder, upper-cased as rebuilding cases them. The first bytes that are still placeholder
// bytes are those the last word keeps from the word before.
// A record that the stretch's end cuts short stands for no word. placeholder must be a byte of
// 32 or less, which no data byte equals, and length at least 1.
//
// Only the records that bring a byte no later record brings are looked at: going back from
// the end, a record matters when its run of data bytes is longer than any after it, and the
// runs are measured 64 bytes at a time.
std::string LastWordOnPlaceholder(const std::vector<std::string_view>& parts, size_t length, char placeholder);
