/*
 * Picks the message for an error number by falling through its sources: the caller's table, the
 * built-in texts, and last the table's element zero or a generic text. The number's own element
 * and built-in text are consulted only when the number lies inside the caller's table. Whichever
 * text wins then has its tokens filled in.
 */
#include "geterror/get_error.h"

#include <string_view>

namespace {

struct BuiltInMessage {
  int16_t Number;
  std::string_view Text;
};

constexpr BuiltInMessage BuiltInMessages[] = {
    {4, "Out of DATA..."},
    {24, "Device $DE$ not ready..."},
    {25, "Device $DE$ not ready..."},
    {27, "Device $DE$ out of paper..."},
    {52, "File $FI$ bad file name..."},
    {53, "File $FI$ not found..."},
    {54, "File $FI$ bad file mode..."},
    {55, "File $FI$ already open..."},
    {57, "Device $DE$ not ready..."},
    {58, "File $FI$ already exists..."},
    {59, "File $FI$ bad record length..."},
    {61, "Disk $DE$ is full..."},
    {62, "File $FI$ read past EOF..."},
    {63, "File $FI$ bad record number..."},
    {64, "File $FI$ bad file name..."},
    {68, "Device $DE$ not ready..."},
    {70, "Device $DE$ disk is write-protected..."},
    {71, "Device $DE$ drive not ready..."},
    {75, "File $FI$ access error..."},
    {76, "Path $FI$ not found..."},
};

constexpr std::string_view GenericMessage = "File or device I/O error $ER$ ...";

std::string_view BuiltInMessageFor(int16_t errorNumber) {
  for (const BuiltInMessage& entry : BuiltInMessages) {
    if (entry.Number == errorNumber) {
      return entry.Text;
    }
  }
  // An empty view means there is no text for this number; it leaves GetError's message empty,
  // which leads on to the fallback.
  return {};
}

void ReplaceFirst(std::string& message, std::string_view token, const std::string& value) {
  const std::size_t p = message.find(token);
  if (p != std::string::npos) {
    message.replace(p, token.size(), value);
  }
}

}  // namespace

std::string GetError(int16_t errorNumber, const std::string& deviceName, const std::string& fileName,
                     std::span<const std::string> messages) {
  std::string message;
  // The upper bound is size - 1, so an empty table has no element to consult at all.
  if (errorNumber >= 1 && static_cast<std::size_t>(errorNumber) < messages.size()) {
    // The test for 1 or more precedes the cast, so a negative number cannot turn into a huge
    // index.
    const std::string& element = messages[static_cast<std::size_t>(errorNumber)];
    // One or two characters count as no override at all.
    message = element.size() >= 3 ? element : std::string(BuiltInMessageFor(errorNumber));
  }
  if (message.empty()) {
    // Element zero has no minimum length: a lone "x" is enough here. Testing for an empty table
    // first keeps messages[0] from being read when there is no such element.
    message = !messages.empty() && !messages[0].empty() ? messages[0] : std::string(GenericMessage);
  }
  ExpandErrorTokens(message, errorNumber, deviceName, fileName);
  return message;
}

void ExpandErrorTokens(std::string& message, int16_t errorNumber, const std::string& deviceName,
                       const std::string& fileName) {
  // In this order, each on the message as the step before left it.
  ReplaceFirst(message, "$ER$", std::to_string(errorNumber));
  ReplaceFirst(message, "$DE$", deviceName);
  ReplaceFirst(message, "$FI$", fileName);
}
