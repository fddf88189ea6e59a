#include "host/win32_files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#include "host/buffered_file.h"
#include "host/interruption.h"
#include "host/win32_errors.h"
#include "host/win32_names.h"

// DOS's standard handles 0 to 4 are never handed out, so that nothing this host opens can
// be mistaken for them.
constexpr int16_t FirstHandle = 5;
constexpr int16_t LastHandle = 32767;

// A hidden name is the target's folder and 20 characters; longer paths are refused by the
// system as too long, so the buffer holds any path Windows takes without the \\?\ form.
constexpr size_t HiddenPathCapacity = 32768;

// The longest file name of every file system Windows writes today. Asking the volume
// (GetVolumeInformationW) would make Wine complain on standard error about a drive it maps.
constexpr size_t MaxNameLength = 255;

// Windows' attribute bits below 40h are DOS's own.
constexpr DWORD DosAttributeBits = 0x3F;

// Stream: a pipe, a console or a device.
struct Win32OpenFile : BufferedFile {
  HANDLE Handle = INVALID_HANDLE_VALUE;
};

// A created file written under a hidden name beside the one it is to take.
struct Win32Replacement {
  std::wstring Name;     // the output's path
  DWORD Attributes = 0;  // what the file gets once it has its name; 0: as made
  // The hidden name, where the interrupt step can reach it without allocating.
  std::array<wchar_t, HiddenPathCapacity> Temporary{};
  int InterruptSlot = -1;
};

namespace {

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

bool IsStandardName(const std::string& name) { return name == "-"; }

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Wine answers a name below a file (A.TXT\B) as a bad name; DOS, and Windows, as a path that
// is not there.
DWORD NameError(DWORD error, const std::wstring& path) {
  if (error != ERROR_INVALID_NAME) return error;
  std::wstring folder = FolderOf(path);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty()) return error;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? ERROR_PATH_NOT_FOUND
                                                                                               : error;
}

// Reads up to count bytes at offset; got receives what arrived. Returns 0 or the error.
DWORD ReadFromFile(const Win32OpenFile& file, char* target, size_t count, int64_t offset, size_t& got) {
  got = 0;
  if (!file.Stream) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(file.Handle, at, nullptr, FILE_BEGIN)) return GetLastError();
  }
  while (got < count) {
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
    if (!ReadFile(file.Handle, target + got, ask, &n, nullptr)) {
      const DWORD error = GetLastError();
      // A pipe whose writer is gone has simply ended.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      return error;
    }
    if (n == 0) break;
    got += n;
    if (file.Stream) break;
  }
  return 0;
}

// Writes count bytes at offset; stored receives what the file took. Returns 0 or the error.
DWORD WriteToFile(const Win32OpenFile& file, const char* data, size_t count, int64_t offset, size_t& stored) {
  stored = 0;
  if (!file.Stream) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(file.Handle, at, nullptr, FILE_BEGIN)) return GetLastError();
  }
  while (stored < count) {
    DWORD n = 0;
    const DWORD give = static_cast<DWORD>(std::min<size_t>(count - stored, 1u << 30));
    if (!WriteFile(file.Handle, data + stored, give, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_DISK_FULL;
    stored += n;
  }
  return 0;
}

// The buffering's calls on one open file.
struct Win32FileCalls final : MachineFileCalls {
  explicit Win32FileCalls(const Win32OpenFile& file) : File(file) {}
  MachineError ReadAt(char* target, size_t count, int64_t offset, size_t& got) override {
    return ReadFromFile(File, target, count, offset, got);
  }
  MachineError WriteAt(const char* data, size_t count, int64_t offset, size_t& stored) override {
    return WriteToFile(File, data, count, offset, stored);
  }
  const Win32OpenFile& File;
};

DWORD Flush(Win32OpenFile& file, size_t& stored) {
  Win32FileCalls calls(file);
  return FlushBuffer(file, calls, stored);
}

bool IsStream(HANDLE handle) { return GetFileType(handle) != FILE_TYPE_DISK; }

// The volume and file index of an open file, or false.
bool Identity(HANDLE handle, DWORD& volume, uint64_t& index) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  volume = info.dwVolumeSerialNumber;
  index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

// Whether path names the file open as handle, by volume serial number and file index.
bool SameIdentity(HANDLE handle, const std::wstring& path) {
  DWORD openVolume = 0;
  uint64_t openIndex = 0;
  if (!Identity(handle, openVolume, openIndex)) return false;
  // No access asked: the attributes are enough, and a file open without sharing still answers.
  const HANDLE named = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  DWORD volume = 0;
  uint64_t index = 0;
  const bool known = Identity(named, volume, index);
  CloseHandle(named);
  return known && volume == openVolume && index == openIndex;
}

bool SameAsStandardOutput(const std::wstring& path) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_DISK && SameIdentity(out, path);
}

// A new file under a random hidden name in folder, made with exclusive creation so that no
// file already there is opened. Shared for deletion, so that the interrupt step can remove it
// while it is open. Returns the handle or INVALID_HANDLE_VALUE with the error set.
HANDLE MakeHiddenFile(const std::wstring& folder, std::wstring& path) {
  static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + L".lexpak-";
    // One case only: the file system would take two spellings for one name.
    for (int i = 0; i < 12; ++i) path += Letters[random() % (sizeof Letters / sizeof Letters[0] - 1)];
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Runs on the console's control thread while the program ends: a name in a fixed buffer, one call.
void RemoveHiddenFile(void* context) { DeleteFileW(static_cast<const wchar_t*>(context)); }

void SetReadOnly(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return;
  info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
}

}  // namespace

Win32Files::Win32Files(size_t bufferSize) : BufferSize(bufferSize) {
  // Paths are handed to Windows as they are, without the \\?\ form that longer ones need.
  NameLimit = MAX_PATH - 1;
}

Win32Files::~Win32Files() {
  for (size_t slot = 0; slot < Files.size(); ++slot) {
    if (Files[slot]) Close(static_cast<int16_t>(slot + FirstHandle));
  }
  // A run that never committed has not succeeded.
  Commit(false);
}

Win32OpenFile* Win32Files::Find(int16_t handle) {
  if (handle < FirstHandle) return nullptr;
  const auto slot = static_cast<size_t>(handle - FirstHandle);
  return slot < Files.size() ? Files[slot].get() : nullptr;
}

// Keeps what the extended-error service reports for the failure being answered.
HostAnswer Win32Files::Failed(HostAnswer answer, int64_t extendedError) {
  if (extendedError >= 0) {
    LastExtendedError = extendedError;
  } else if (answer.DeviceError >= 0) {
    LastExtendedError = 19 + answer.DeviceError;  // DOS numbers its device errors from 19
  } else if (answer.FailureCode != 0) {
    LastExtendedError = answer.FailureCode;
  }
  return answer;
}

HostAnswer Win32Files::FailedWith(DWORD error, Win32Step step) {
  const Win32Failure failure = TranslateWin32Error(error, step);
  return Failed(failure.Answer, failure.ExtendedError);
}

HostAnswer Win32Files::FindFirst(const std::string& name, uint16_t attributeMask) {
  if (IsStandardName(name)) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return Failed(Failure(FileNotFoundCode));
    HostAnswer answer;
    answer.Value = AttrArchive;
    return answer;
  }
  const std::wstring path = WidePathFor(name, TypedWords);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  // A name with wild cards would find some other file; DOS would then fail to open it.
  if (path.find_first_of(L"*?") != std::wstring::npos) return Failed(Failure(FileNotFoundCode));
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? Failed(Failure(FileNotFoundCode))
                                        : FailedWith(NameError(error, path), Win32Step::Name);
  }
  FindClose(search);
  const auto attributes = static_cast<uint16_t>(found.dwFileAttributes & DosAttributeBits);
  const uint16_t searchable = attributeMask | AttrReadOnly | AttrArchive;
  if ((attributes & ~searchable) != 0) return Failed(Failure(FileNotFoundCode));
  HostAnswer answer;
  answer.Value = attributes;
  return answer;
}

HostAnswer Win32Files::OpenPath(const std::wstring& path, bool writable, DWORD disposition) {
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  size_t used = 0;
  while (used < Files.size() && Files[used]) ++used;
  if (used + FirstHandle > static_cast<size_t>(LastHandle)) return Failed(Failure(NoHandleLeftCode));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The read-only attribute bars writing even where the system would let the user through
  // (Wine, run by root).
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (writable && (attributes & FILE_ATTRIBUTE_READONLY) != 0))) {
    return Failed(Failure(AccessDeniedCode));
  }
  // Shared for deletion as on POSIX, where a name can go while its file is open: the
  // output's hidden file must be removable by the interrupt step and renamed by the commit.
  const HANDLE handle = CreateFileW(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  }
  return AddFile(handle, writable, IsStream(handle));
}

HostAnswer Win32Files::AddFile(HANDLE handle, bool writable, bool stream) {
  size_t slot = 0;
  while (slot < Files.size() && Files[slot]) ++slot;
  if (slot + FirstHandle > static_cast<size_t>(LastHandle)) {
    CloseHandle(handle);
    return Failed(Failure(NoHandleLeftCode));
  }
  auto file = std::make_unique<Win32OpenFile>();
  file->Handle = handle;
  file->Writable = writable;
  file->Stream = stream;
  if (slot == Files.size()) Files.emplace_back();
  Files[slot] = std::move(file);
  HostAnswer answer;
  answer.Value = static_cast<int64_t>(slot) + FirstHandle;
  return answer;
}

// Standard input and output are read and written in order, whatever they are: a file the
// shell opened may stand anywhere or be open for appending.
HostAnswer Win32Files::OpenStandard(DWORD which, bool writable) {
  const HANDLE standard = GetStdHandle(which);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE) return Failed(Failure(InvalidHandleCode));
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return FailedWith(GetLastError(), Win32Step::Name);
  }
  return AddFile(copy, writable, true);
}

HostAnswer Win32Files::Open(const std::string& name, HostAccess access) {
  const bool writable = access == HostAccess::ReadWrite;
  if (IsStandardName(name)) return OpenStandard(writable ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE, writable);
  const std::wstring path = WidePathFor(name, TypedWords);
  if (writable) {
    for (const auto& replacement : Replacements) {
      if (CompareStringOrdinal(replacement->Name.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) {
        return OpenPath(replacement->Temporary.data(), true, OPEN_EXISTING);
      }
    }
  }
  return OpenPath(path, writable, OPEN_EXISTING);
}

HostAnswer Win32Files::Create(const std::string& name, uint16_t attributes) {
  if (IsStandardName(name)) return OpenStandard(STD_OUTPUT_HANDLE, true);
  const std::wstring path = WidePathFor(name, TypedWords);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  const DWORD old = GetFileAttributesW(path.c_str());
  const bool exists = old != INVALID_FILE_ATTRIBUTES;
  if ((old & FILE_ATTRIBUTE_DIRECTORY) == 0 || !exists) {
    // A device (NUL, CON, COM1) cannot be replaced: it is written where it is, as DOS writes
    // it. Only its handle tells it from a file: Wine answers its attributes as a file's.
    // Asked for writing alone: the console refuses to be opened for both under the name CON.
    const HANDLE device = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device != INVALID_HANDLE_VALUE) {
      if (GetFileType(device) != FILE_TYPE_DISK) return AddFile(device, true, true);
      CloseHandle(device);
    }
  }
  const bool regular = exists && (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  if (!exists || (regular && !SameAsStandardOutput(path))) {
    // An old file that may not be written is refused as writing it in place would be.
    if (exists && (old & FILE_ATTRIBUTE_READONLY) != 0) return Failed(Failure(AccessDeniedCode));
    DWORD keep = exists ? old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE) : 0;
    if ((attributes & AttrReadOnly) != 0) keep |= FILE_ATTRIBUTE_READONLY;
    HostAnswer answer = CreateReplacement(path, keep);
    // A folder that cannot take a new file may still let the old one be written.
    if (!exists || answer.FailureCode == 0) return answer;
  }
  // Devices (NUL, CON) and a file that is standard output are written where they are.
  HostAnswer answer = OpenPath(path, true, exists && !regular ? OPEN_EXISTING : CREATE_ALWAYS);
  if (answer.FailureCode == 0 && answer.DeviceError < 0 && (attributes & AttrReadOnly) != 0) {
    // The handle still writes; only later opens see the file as read-only.
    SetReadOnly(Find(static_cast<int16_t>(answer.Value))->Handle);
  }
  return answer;
}

HostAnswer Win32Files::CreateReplacement(const std::wstring& path, DWORD oldAttributes) {
  for (auto it = Replacements.begin(); it != Replacements.end(); ++it) {
    if (CompareStringOrdinal((*it)->Name.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) {
      Discard(**it);
      Replacements.erase(it);
      break;
    }
  }
  // The file is made under another name, so the system would find a name too long for it
  // only at the commit.
  const std::wstring folder = FolderOf(path);
  if (path.size() - folder.size() > MaxNameLength) return Failed(Failure(BadNameCode));
  std::wstring hidden;
  const HANDLE handle = MakeHiddenFile(folder, hidden);
  if (handle == INVALID_HANDLE_VALUE) {
    return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  }
  if (hidden.size() >= HiddenPathCapacity) {
    CloseHandle(handle);
    DeleteFileW(hidden.c_str());
    return Failed(Failure(BadNameCode));
  }
  auto replacement = std::make_unique<Win32Replacement>();
  replacement->Name = path;
  replacement->Attributes = oldAttributes;
  hidden.copy(replacement->Temporary.data(), hidden.size());
  replacement->InterruptSlot = AddInterruptStep(RemoveHiddenFile, replacement->Temporary.data());
  Replacements.push_back(std::move(replacement));
  const HostAnswer answer = AddFile(handle, true, false);
  if (answer.FailureCode != 0) {
    Discard(*Replacements.back());
    Replacements.pop_back();
  }
  return answer;
}

void Win32Files::Discard(Win32Replacement& replacement) {
  DeleteFileW(replacement.Temporary.data());
  RemoveInterruptStep(replacement.InterruptSlot);
  replacement.InterruptSlot = -1;
}

HostAnswer Win32Files::Commit(bool keep) {
  HostAnswer answer;
  int64_t renamed = 0;
  // From the first rename on the run has succeeded: Ctrl-C then waits for the last one.
  const HeldSignals held(keep && Replacements.size() > 1);
  for (const auto& replacement : Replacements) {
    if (keep && answer.FailureCode == 0 && answer.DeviceError < 0) {
      // The old file is replaced in one step; the typed spelling is the name the file takes.
      if (MoveFileExW(replacement->Temporary.data(), replacement->Name.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        RemoveInterruptStep(replacement->InterruptSlot);
        if (replacement->Attributes != 0) SetFileAttributesW(replacement->Name.c_str(), replacement->Attributes);
        ++renamed;
        continue;
      }
      answer = FailedWith(GetLastError(), Win32Step::Name);
      answer.Value = renamed;
    }
    Discard(*replacement);
  }
  Replacements.clear();
  return answer;
}

HostAnswer Win32Files::WritesInPlace(const std::string& name) {
  HostAnswer answer;
  answer.Value = 1;
  if (IsStandardName(name)) return answer;
  const std::wstring path = WidePathFor(name, TypedWords);
  answer.Value = 0;
  if (path.empty()) return answer;
  const DWORD old = GetFileAttributesW(path.c_str());
  if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) != 0) return answer;
  // As the create tells them: a device by its handle, a file that is standard output.
  const HANDLE device = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device != INVALID_HANDLE_VALUE) {
    if (GetFileType(device) != FILE_TYPE_DISK) answer.Value = 1;
    CloseHandle(device);
  }
  if ((old & FILE_ATTRIBUTE_DEVICE) != 0 || SameAsStandardOutput(path)) answer.Value = 1;
  return answer;
}

bool Win32Files::IsStandardOutput(const std::string& name) {
  if (IsStandardName(name)) return true;
  const std::wstring path = WidePathFor(name, TypedWords);
  return !path.empty() && SameAsStandardOutput(path);
}

HostAnswer Win32Files::Close(int16_t handle) {
  TakeBackReadAhead(handle);
  Win32OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  size_t stored = 0;
  const DWORD flushError = Flush(*file, stored);
  const DWORD closeError = CloseHandle(file->Handle) ? 0 : GetLastError();
  Files[static_cast<size_t>(handle - FirstHandle)].reset();
  while (!Files.empty() && !Files.back()) Files.pop_back();
  if (flushError != 0) return FailedWith(flushError, Win32Step::Flush);
  if (closeError != 0) return FailedWith(closeError, Win32Step::Flush);
  return {};
}

void Win32Files::OfferReadAhead(int16_t handle) {
  ReadAhead = {};
  if (const Win32OpenFile* file = Find(handle); file != nullptr) ReadAhead = ReadAheadOf(*file, handle, LendsReadAhead);
}

void Win32Files::TakeBackReadAhead(int16_t handle) {
  if (ReadAhead.Handle == 0 || ReadAhead.Handle != handle) return;
  if (Win32OpenFile* file = Find(handle); file != nullptr) ::TakeBackReadAhead(*file, ReadAhead);
  ReadAhead = {};
}

HostAnswer Win32Files::Read(int16_t handle, char* target, uint32_t count) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = ReadBuffered(handle, target, count);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer Win32Files::Seek(int16_t handle, int64_t offset, uint8_t origin) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = MovePosition(handle, offset, origin);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer Win32Files::ReadBuffered(int16_t handle, char* target, uint32_t count) {
  Win32OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  Win32FileCalls calls(*file);
  const BufferedResult result = ReadThroughBuffer(*file, calls, BufferSize, target, count);
  if (result.Error != 0) return FailedWith(result.Error, result.Flushing ? Win32Step::Flush : Win32Step::Read);
  HostAnswer answer;
  answer.Value = result.Value;
  return answer;
}

HostAnswer Win32Files::Write(int16_t handle, const char* data, uint32_t count) {
  TakeBackReadAhead(handle);
  Win32OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  if (!file->Writable) return Failed(Failure(AccessDeniedCode));
  Win32FileCalls calls(*file);
  const BufferedResult result = WriteThroughBuffer(*file, calls, BufferSize, data, count);
  if (result.Error != 0) {
    // A full disk is a short write, which the caller finds in the count.
    const Win32Failure failure = TranslateWin32Error(result.Error, Win32Step::Write);
    if (failure.Answer.FailureCode != 0 || failure.Answer.DeviceError >= 0) {
      return Failed(failure.Answer, failure.ExtendedError);
    }
  }
  HostAnswer answer;
  answer.Value = result.Value;
  return answer;
}

HostAnswer Win32Files::MovePosition(int16_t handle, int64_t offset, uint8_t origin) {
  Win32OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  Win32OpenFile& f = *file;
  int64_t base = 0;
  if (origin == SeekFromCurrent) {
    base = f.Position;
  } else if (origin == SeekFromEnd && f.Stream) {
    HostAnswer answer;
    answer.Value = NoLength;
    return answer;
  } else if (origin == SeekFromEnd) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f.Handle, &size)) return FailedWith(GetLastError(), Win32Step::Name);
    base = size.QuadPart;
    if (f.Mode == BufferMode::Writing) base = std::max(base, f.BufferStart + static_cast<int64_t>(f.BufferLength));
  } else if (origin != SeekFromStart) {
    return Failed(Failure(InvalidFunctionCode));
  }
  // The position moves without a system call; the next read or write goes there.
  if (offset < 0 ? base + offset < 0 : base > INT64_MAX - offset) return Failed(Failure(InvalidFunctionCode));
  f.Position = base + offset;
  HostAnswer answer;
  answer.Value = f.Position;
  return answer;
}

HostAnswer Win32Files::GetAttributes(const std::string& name) {
  if (IsStandardName(name)) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return Failed(Failure(FileNotFoundCode));
    HostAnswer answer;
    answer.Value = AttrArchive;
    return answer;
  }
  const std::wstring path = WidePathFor(name, TypedWords);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  HostAnswer answer;
  answer.Value = attributes & DosAttributeBits;
  return answer;
}

HostAnswer Win32Files::ExtendedError() {
  HostAnswer answer;
  answer.Value = LastExtendedError;
  return answer;
}

HostAnswer Win32Files::Version() {
  // Answers like DOS 5, which has the extended-error service.
  HostAnswer answer;
  answer.Value = 5;
  return answer;
}

HostAnswer Win32Files::SameFile(int16_t handle, const std::string& name) {
  Win32OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  HostAnswer answer;
  if (IsStandardName(name)) {
    DWORD volume = 0;
    DWORD openVolume = 0;
    uint64_t index = 0;
    uint64_t openIndex = 0;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    answer.Value = Identity(out, volume, index) && Identity(file->Handle, openVolume, openIndex) &&
                           volume == openVolume && index == openIndex
                       ? 1
                       : 0;
    return answer;
  }
  const std::wstring path = WidePathFor(name, TypedWords);
  answer.Value = !path.empty() && SameIdentity(file->Handle, path) ? 1 : 0;
  return answer;
}
