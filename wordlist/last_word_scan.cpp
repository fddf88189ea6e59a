#include "wordlist/last_word_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "textutil/byte_scan.h"
#include "textutil/upper_intl_map.h"

namespace {

struct TailScan {
  const std::vector<std::string_view>& Parts;
  std::vector<size_t> Starts;  // the position of each part's first byte
  size_t Length = 0;
  std::string Word;
  size_t Placeholders = 0;  // the word's bytes before this are still placeholder bytes

  unsigned char At(size_t position) const {
    size_t part = Parts.size() - 1;
    while (Starts[part] > position) --part;
    return static_cast<unsigned char>(Parts[part][position - Starts[part]]);
  }
};

// A record of count data bytes at from: the word's last count bytes, of which those that no
// later record brought are taken.
void TakeRecord(TailScan& scan, size_t from, size_t count) {
  const size_t first = scan.Length - count;
  for (size_t at = first; at < scan.Placeholders; ++at)
    scan.Word[at] = static_cast<char>(UpperIntlMap[scan.At(from + at - first)]);
  scan.Placeholders = std::min(scan.Placeholders, first);
}

// A run of size data bytes at start that a separator (or the stretch's start) begins and one
// ends: records of Length bytes from its start and the rest, last.
void TakeRun(TailScan& scan, size_t start, size_t size) {
  const size_t full = size / scan.Length;
  const size_t rest = size % scan.Length;
  if (rest != 0) TakeRecord(scan, start + full * scan.Length, rest);
  if (full != 0) TakeRecord(scan, start + (full - 1) * scan.Length, scan.Length);
}

// A run brings a byte not yet known when it is at least this long.
size_t Needed(const TailScan& scan) { return scan.Length - scan.Placeholders + 1; }

// The bits i of mask for which bits i to i + size - 1 are all set.
uint64_t RunsOfAtLeast(uint64_t mask, size_t size) {
  size_t have = 1;
  while (have < size && mask != 0) {
    const size_t step = std::min(have, size - have);
    mask &= mask >> step;
    have += step;
  }
  return mask;
}

// The 64 bytes at block, the last of them just before position end, where carry data bytes
// run on from end to a separator. Takes the runs that bring bytes, latest first, and returns
// the data bytes that run on from the block's start.
size_t TakeBlock(TailScan& scan, const char* block, size_t end, size_t carry) {
  const uint64_t data = ~LineMasksOf(block).Separators;
  if (data == ~uint64_t{0}) return carry + 64;
  const size_t start = end - 64;
  const auto top = static_cast<size_t>(std::countl_one(data));
  if (top + carry >= Needed(scan)) TakeRun(scan, end - top, top + carry);
  const auto bottom = static_cast<size_t>(std::countr_one(data));
  // The runs between the block's first and last separators, whole within it.
  uint64_t inner = data & (top == 0 ? ~uint64_t{0} : ~uint64_t{0} >> top) & (~uint64_t{0} << bottom);
  while (inner != 0 && scan.Placeholders > 0 && Needed(scan) <= 62) {
    const uint64_t starts = RunsOfAtLeast(inner, Needed(scan));
    if (starts == 0) break;
    const auto in = static_cast<size_t>(63 - std::countl_zero(starts));
    const size_t runEnd = in + static_cast<size_t>(std::countr_one(inner >> in));
    const uint64_t below = ~inner & ((uint64_t{1} << in) - 1);
    const size_t runStart = below == 0 ? 0 : static_cast<size_t>(64 - std::countl_zero(below));
    TakeRun(scan, start + runStart, runEnd - runStart);
    const uint64_t upTo = runEnd == 64 ? ~uint64_t{0} : (uint64_t{1} << runEnd) - 1;
    inner &= ~(upTo & ~((uint64_t{1} << runStart) - 1));
  }
  return bottom;
}

}  // namespace

std::string LastWordOnPlaceholder(const std::vector<std::string_view>& parts, size_t length, char placeholder) {
  TailScan scan{parts, {}, length, std::string(length, placeholder), length};
  size_t total = 0;
  for (const std::string_view part : parts) {
    scan.Starts.push_back(total);
    total += part.size();
  }
  // The last run: what the end cuts short of a record stands for no word.
  size_t end = total;
  while (end > 0 && scan.At(end - 1) > 32) --end;
  const size_t last = total - end;
  TakeRun(scan, end, last - last % length);
  if (end == 0 || scan.Placeholders == 0) return scan.Word;
  // Back from the separator before it, part by part, 64 bytes at a time where they lie whole
  // in a part.
  --end;
  size_t carry = 0;
  for (size_t part = parts.size(); part-- > 0 && scan.Placeholders > 0;) {
    const size_t first = scan.Starts[part];
    if (end <= first) continue;
    while (end - first >= 64 && scan.Placeholders > 0) {
      carry = TakeBlock(scan, parts[part].data() + (end - 64 - first), end, carry);
      end -= 64;
    }
    for (; end > first && scan.Placeholders > 0; --end) {
      if (static_cast<unsigned char>(parts[part][end - 1 - first]) > 32) {
        ++carry;
        continue;
      }
      if (carry >= Needed(scan)) TakeRun(scan, end, carry);
      carry = 0;
    }
  }
  if (end == 0 && carry >= Needed(scan) && scan.Placeholders > 0) TakeRun(scan, 0, carry);
  return scan.Word;
}
