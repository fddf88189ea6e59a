// Turns an error number, a device name and a file name into one message line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// messages is the override table, indexed 0 to its upper bound (messages.size() - 1).
std::string GetError(int16_t errorNumber, const std::string& deviceName, const std::string& fileName,
                     std::span<const std::string> messages);
// Replaces the first "$ER$", then the first "$DE$", then the first "$FI$" of message.
void ExpandErrorTokens(std::string& message, int16_t errorNumber, const std::string& deviceName,
                       const std::string& fileName);
