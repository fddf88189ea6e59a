// The file operations through which the converter touches the disk. Each one begins and
// ends an operation of the error record: on failure it returns its failure result and
// leaves the program error number; it never shows anything and never stops the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

enum class DosAccess : uint8_t { ReadWrite, ReadOnly };

int16_t DosFileExists(DosLibrary& dos, const std::string& name);
void DosOpen(DosLibrary& dos, const std::string& name, int16_t& handle, DosAccess access = DosAccess::ReadWrite);
void DosCreate(DosLibrary& dos, const std::string& name);
void DosClose(DosLibrary& dos, int16_t handle);
int16_t DosAtEnd(DosLibrary& dos, int16_t handle);
void DosReadBytes(DosLibrary& dos, int16_t handle, std::string& target);
std::string DosReadLine(DosLibrary& dos, int16_t handle, std::string& buffer);
int64_t DosLength(DosLibrary& dos, int16_t handle);
void DosSeek(DosLibrary& dos, int16_t handle, int64_t position);
void DosWrite(DosLibrary& dos, int16_t handle, std::string_view text);
// -1 when name is the very file open as handle, however spelled; else 0.
int16_t DosSameFile(DosLibrary& dos, int16_t handle, const std::string& name);
