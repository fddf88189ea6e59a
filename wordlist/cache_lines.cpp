#include "wordlist/cache_lines.h"

#include <cstdint>

#include "textutil/compiler_attributes.h"

#if LEXPAK_HAVE_SSE2

#include <cpuid.h>

namespace {

// Asked of the processor itself: not every compiler's test of the running processor knows the
// name of this instruction.
bool HasFlushOpt() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  constexpr unsigned FlushOptBit = 1u << 23;  // leaf 7, sub-leaf 0, EBX
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & FlushOptBit) != 0;
}

// The line size of every x86-64 processor; a larger one would only be flushed more than once.
constexpr uintptr_t LineSize = 64;

// CLFLUSHOPT, unlike CLFLUSH, does not wait for the flushes before it, so the lines go in a
// stream. Nothing has to wait for them either: a flush never changes what a byte reads as.
__attribute__((target("clflushopt"))) void FlushLines(uintptr_t from, uintptr_t end) {
  // Each line flushed holds a byte of the range, so none lies on a page the range does not.
  for (uintptr_t line = from & ~(LineSize - 1); line < end; line += LineSize) {
    __builtin_ia32_clflushopt(reinterpret_cast<void*>(line));
  }
}

}  // namespace

void DropCacheLines(std::string_view bytes) {
  static const bool has = HasFlushOpt();
  if (!has || bytes.empty()) return;
  const auto from = reinterpret_cast<uintptr_t>(bytes.data());
  FlushLines(from, from + bytes.size());
}

#else

void DropCacheLines(std::string_view) {}

#endif
