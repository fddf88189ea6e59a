// GetError over arbitrary numbers, names and override tables: the message is never empty,
// an override of three or more characters wins, and the fallback carries the number.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "geterror/get_error.h"

namespace {

// The numbers with a message of their own when no override is set.
constexpr int16_t NumbersWithMessages[] = {4,  24, 25, 27, 52, 53, 54, 55, 57, 58,
                                           59, 61, 62, 63, 64, 68, 70, 71, 75, 76};

bool HasOwnMessage(int16_t number) {
  for (int16_t n : NumbersWithMessages) {
    if (n == number) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int16_t number = input.ConsumeIntegral<int16_t>();
  const std::string device = input.ConsumeRandomLengthString(80);
  const std::string file = input.ConsumeRandomLengthString(300);
  std::array<std::string, 256> messages{};
  const int overrides = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < overrides; ++i) {
    const uint8_t index = input.ConsumeIntegral<uint8_t>();
    messages[index] = input.ConsumeRandomLengthString(100);
  }

  const std::string message = GetError(number, device, file, messages);
  // Only an override made of nothing but tokens for empty names can expand to nothing; the
  // program sets no such override.
  const auto plain = [](const std::string& text) { return text.find('$') == std::string::npos; };
  bool plainOverrides = true;
  for (const std::string& element : messages) plainOverrides = plainOverrides && plain(element);
  if (plainOverrides) Check(!message.empty());

  // Without a '$' in any text there are no tokens to fill, so the chosen text is exact.
  if (!plain(device) || !plain(file)) return 0;
  const bool inTable = number >= 1 && number <= 255;
  const std::string* element = inTable ? &messages[static_cast<size_t>(number)] : nullptr;
  if (element != nullptr && element->size() >= 3) {
    if (plain(*element)) Check(message == *element);
    return 0;
  }
  if (inTable && HasOwnMessage(number)) {
    Check(message.find('$') == std::string::npos);
    Check(message.size() >= 3 && message.compare(message.size() - 3, 3, "...") == 0);
    return 0;
  }
  if (!messages[0].empty()) {
    if (plain(messages[0])) Check(message == messages[0]);
    return 0;
  }
  Check(message == "File or device I/O error " + std::to_string(number) + " ...");
  return 0;
}
