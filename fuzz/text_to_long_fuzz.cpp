// TextToLong over arbitrary text, against a model that reads the number another way: it
// first collects the sign and the digits, then reduces the digit string modulo 2^32.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textutil/text_to_long.h"

namespace {

int32_t ModelTextToLong(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  std::string digits;
  for (; i < text.size() && (text[i] == ' ' || (text[i] >= '0' && text[i] <= '9')); ++i) {
    if (text[i] != ' ') digits += text[i];
  }
  // Horner's rule in 64 bits, cut back to 32 after every step.
  uint64_t value = 0;
  for (char digit : digits) value = (value * 10 + static_cast<uint64_t>(digit - '0')) & 0xFFFFFFFFu;
  if (negative) value = (0x100000000u - value) & 0xFFFFFFFFu;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (TextToLong(text) != ModelTextToLong(text)) std::abort();
  return 0;
}
