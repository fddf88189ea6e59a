// What the tests share about files: reading and writing a file's bytes, and the worked example
// of a list and the GRIDLEX file it packs into.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// All of the file's bytes; "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// All of the file's bytes; nothing when path is not a regular file.
std::optional<std::string> ReadIfFile(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// The names in folder, sorted: what a run left there.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// The worked example: a list of eight lines, the 21 bytes of its GRIDLEX file of four-letter
// words, and the words that file unpacks into. Inline, so that a test's own tables built from
// them at start find them made.
inline const std::string WorkedList =
    "bark\r\nBarn  a place for animals\r\n  BEAD\r\nbead\r\nBEAM\r\ncat\r\nCOAT\r\nCOAX\r\n";
inline const std::string WorkedFile =
    "\x0D"
    "BARK"
    "\x0A"
    "N"
    "\x0A"
    "EAD"
    "\x0A"
    "M"
    "\x0D"
    "COAT"
    "\x0A"
    "X"
    "\x0A";
inline const std::string WorkedWords = "BARK\r\nBARN\r\nBEAD\r\nBEAM\r\nCOAT\r\nCOAX\r\n";
