// The Python models of the tests: whether they can run here, and what one prints.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Whether python3 runs here with its unicodedata module, which the models stand on.
bool HavePython();

// What command (a model run through the shell) prints, by way of a file in dir; nothing when
// it failed.
std::optional<std::string> ModelOutput(const std::filesystem::path& dir, const std::string& command);
