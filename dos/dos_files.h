// The file operations through which the converter touches the disk. Each one begins and
// ends an operation of the error record: on failure it returns its failure result and
// leaves the program error number; it never shows anything and never stops the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

enum class DosAccess : uint8_t { ReadWrite, ReadOnly };

int16_t DosFileExists(DosLibrary& dos, const std::string& name);
void DosOpen(DosLibrary& dos, const std::string& name, int16_t& handle, DosAccess access = DosAccess::ReadWrite);
// Creates name, or empties an old file, and closes it again for the caller to open. With
// InPlace::Refused (a member of a set) an old file is never emptied where it is.
void DosCreate(DosLibrary& dos, const std::string& name, InPlace inPlace = InPlace::Allowed);
void DosClose(DosLibrary& dos, int16_t handle);
int16_t DosAtEnd(DosLibrary& dos, int16_t handle);
void DosReadBytes(DosLibrary& dos, int16_t handle, std::string& target);
// The next line, without its end. The bytes it reads through the host's read calls land in
// buffer from its start, as DOS's buffered read leaves them; a line taken from the bytes read
// ahead leaves buffer as it was.
std::string DosReadLine(DosLibrary& dos, int16_t handle, std::string& buffer);
// The bytes the host has already read on handle past its position ("" when it offers none),
// for a reader that takes whole lines of them at once (dos/line_cut.h). Taking bytes with
// DosTakeAhead moves the position past them as reading them would; neither call reaches the
// host or touches the error record.
std::string_view DosReadAhead(const DosLibrary& dos, int16_t handle);
void DosTakeAhead(DosLibrary& dos, int16_t handle, size_t count);
// Whether the bytes read ahead on handle come from a stream (a pipe, a device), where the next
// read may wait for the user; neither reaches the host.
bool DosAheadIsStream(const DosLibrary& dos, int16_t handle);
// What keeps the bytes read ahead on handle as they are after later calls, when the host shares
// them rather than copying them out (empty otherwise).
std::shared_ptr<const char[]> DosKeepAhead(const DosLibrary& dos, int16_t handle);
// A stream (a pipe, a terminal) has no length: NoLength, and no failure.
int64_t DosLength(DosLibrary& dos, int16_t handle);
void DosSeek(DosLibrary& dos, int16_t handle, int64_t position);
void DosWrite(DosLibrary& dos, int16_t handle, std::string_view text);
// -1 when name is the very file open as handle, however spelled; else 0.
int16_t DosSameFile(DosLibrary& dos, int16_t handle, const std::string& name);
// Ends the run's file changes once every file is closed. With keep (the run succeeded) each
// file made by DosCreate now stands under its name; without, the names keep what they held
// before the run, or stay absent. A failure to put a file under its name is recorded, and the
// result is then how many files were renamed into place before it, in the order they were created.
int64_t DosCommit(DosLibrary& dos, bool keep);
// -1 when DosCreate of name would write the file where it is (a device, a pipe, standard
// output, a folder), so that a failed run could not keep what it held; else 0.
int16_t DosWritesInPlace(DosLibrary& dos, const std::string& name);
