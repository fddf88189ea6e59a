// For a demonstration program that a test drives: tell the test the screen is ready, then
// wait until a signal ends the program.
#pragma once

#include <string>

// Creates readyFile, then waits for signals for ever.
[[noreturn]] void SignalReadyAndWait(const std::string& readyFile);
