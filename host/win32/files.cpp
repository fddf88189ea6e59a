#include "host/win32/files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#include "host/win32/errors.h"
#include "host/win32/names.h"
#include "textutil/cp437.h"

// A temporary name is the target's folder, in the \\?\ form, and 20 characters: the buffer holds
// the longest path Windows takes.
constexpr size_t TemporaryPathCapacity = 32768;

// The longest file name of every file system Windows writes today. Asking the volume
// (GetVolumeInformationW) would make Wine complain on standard error about a drive it maps.
constexpr size_t MaxNameLength = 255;

// Windows' attribute bits below 40h are DOS's own.
constexpr DWORD DosAttributeBits = 0x3F;

namespace {

// A created file, written to a temporary file beside the output it is to replace.
struct Win32Temporary final : TemporaryFile {
  std::wstring Target;   // the output's path
  DWORD Attributes = 0;  // what the file gets once it has its name; 0: as made
  // The temporary name, where the interrupt step can reach it without allocating.
  std::array<wchar_t, TemporaryPathCapacity> Temporary{};
};

MachineAnswer Machine(HostAnswer answer) { return {answer, -1}; }

HANDLE HandleOf(MachineHandle handle) { return reinterpret_cast<HANDLE>(handle); }

MachineHandle MachineHandleOf(HANDLE handle) { return reinterpret_cast<MachineHandle>(handle); }

// A failure of the system's call, as DOS answers it.
MachineAnswer FailedWith(DWORD error, Win32Step step) { return TranslateWin32Error(error, step); }

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The \\?\ form of path's absolute spelling, which the system takes past MAX_PATH: the hidden
// file beside an output whose own name fits may not fit without it. The path as it is when it
// has no such spelling (a device, a name the system cannot make absolute).
std::wstring LongForm(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.starts_with(L"\\\\.\\")) return path;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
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
DWORD ReadFromFile(HANDLE handle, bool stream, char* target, size_t count, int64_t offset, size_t& got) {
  got = 0;
  if (!stream) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) return GetLastError();
  }
  while (got < count) {
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
    if (!ReadFile(handle, target + got, ask, &n, nullptr)) {
      const DWORD error = GetLastError();
      // A pipe whose writer is gone has simply ended.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      return error;
    }
    if (n == 0) break;
    got += n;
    if (stream) break;
  }
  return 0;
}

// Writes count bytes of code page 437 to a console as their characters in UTF-16, as the
// screen is painted: the bytes WriteFile hands a console are shown in the console's own code
// page, which is seldom 437 today. Bytes below 80h stay themselves, so CR and LF still end the
// lines. Each character of the chart is one UTF-16 unit, so stored counts bytes. Returns 0 or
// the error; a handle that is no console fails at once, with nothing stored.
DWORD WriteToConsole(HANDLE handle, const char* data, size_t count, size_t& stored) {
  std::array<wchar_t, 4096> text;
  while (stored < count) {
    const size_t piece = std::min(count - stored, text.size());
    for (size_t i = 0; i < piece; ++i) {
      const auto byte = static_cast<uint8_t>(data[stored + i]);
      text[i] = static_cast<wchar_t>(byte < 0x80 ? char32_t{byte} : Cp437ToUnicode[byte]);
    }
    for (size_t done = 0; done < piece;) {
      DWORD n = 0;
      if (!WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(piece - done), &n, nullptr)) {
        return GetLastError();
      }
      if (n == 0) return ERROR_DISK_FULL;
      done += n;
      stored += n;
    }
  }
  return 0;
}

// Writes count bytes at offset; stored receives what the file took. Returns 0 or the error.
// console, for a stream, says whether it may be a console; a write learns whether it is one.
DWORD WriteToFile(HANDLE handle, bool stream, bool* console, const char* data, size_t count, int64_t offset,
                  size_t& stored) {
  stored = 0;
  // A console is told by WriteConsoleW's refusal of anything else: GetConsoleMode answers
  // only a handle that may read, and the console under the name CON is opened to write alone.
  if (console != nullptr && *console && count != 0) {
    const DWORD error = WriteToConsole(handle, data, count, stored);
    if (error == 0 || stored != 0) return error;
    *console = false;  // another device, such as NUL: WriteFile from now on
  }
  if (!stream) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) return GetLastError();
  }
  while (stored < count) {
    DWORD n = 0;
    const DWORD give = static_cast<DWORD>(std::min<size_t>(count - stored, 1u << 30));
    if (!WriteFile(handle, data + stored, give, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_DISK_FULL;
    stored += n;
  }
  return 0;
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

// A new file under a random temporary name in folder, made with exclusive creation so that no
// file already there is opened. Shared for deletion, so that the interrupt step can remove it
// while it is open. Returns the handle or INVALID_HANDLE_VALUE with the error set.
HANDLE MakeTemporaryFile(const std::wstring& folder, std::wstring& path) {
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
void RemoveTemporaryFile(void* context) { DeleteFileW(static_cast<const wchar_t*>(context)); }

void SetReadOnly(HANDLE handle) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return;
  info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
}

// The device a name stands for (NUL, CON, COM1), opened for writing, or INVALID_HANDLE_VALUE.
// Only its handle tells it from a file: Wine answers its attributes as a file's. Asked for
// writing alone: the console refuses to be opened for both under the name CON.
HANDLE OpenDevice(const std::wstring& path) {
  const HANDLE device = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device != INVALID_HANDLE_VALUE && GetFileType(device) == FILE_TYPE_DISK) {
    CloseHandle(device);
    return INVALID_HANDLE_VALUE;
  }
  return device;
}

MachineAnswer Opened(HANDLE handle, bool& stream) {
  stream = IsStream(handle);
  HostAnswer answer;
  answer.Value = MachineHandleOf(handle);
  return Machine(answer);
}

MachineAnswer OpenPath(const std::wstring& path, bool writable, DWORD disposition, bool& stream) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The read-only attribute bars writing even where the system would let the user through
  // (Wine, run by root).
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (writable && (attributes & FILE_ATTRIBUTE_READONLY) != 0))) {
    MachineAnswer denied = Machine(Failure(AccessDeniedCode));
    denied.Cause = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? HostCause::IsAFolder : HostCause::PermissionDenied;
    return denied;
  }
  // Shared for deletion as on POSIX, where a name can go while its file is open: the
  // output's temporary file must be removable by the interrupt step and renamed by the commit.
  const HANDLE handle = CreateFileW(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  return Opened(handle, stream);
}

DWORD StandardHandleOf(StandardStream stream) {
  return stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE;
}

}  // namespace

Win32Machine::Win32Machine() {
  // Names are taken as long as the system takes them without the \\?\ form; only the hidden
  // files beside the outputs, whose paths are longer, go by it.
  NameLimit = MAX_PATH - 1;
}

std::string Win32Machine::InputPath(const std::string& name) { return WideToUtf8(WidePathFor(name, TypedWords)); }

std::string Win32Machine::OutputPath(const std::string& name) { return InputPath(name); }

bool Win32Machine::SamePath(const std::string& a, const std::string& b) {
  return CompareStringOrdinal(Utf8ToWide(a).c_str(), -1, Utf8ToWide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

MachineAnswer Win32Machine::Search(const std::string& name) {
  const std::wstring path = Utf8ToWide(name);
  // A name with wild cards would find some other file; DOS would then fail to open it.
  if (path.find_first_of(L"*?") != std::wstring::npos) return Machine(Failure(FileNotFoundCode));
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? Machine(Failure(FileNotFoundCode))
                                        : FailedWith(NameError(error, path), Win32Step::Name);
  }
  FindClose(search);
  HostAnswer answer;
  answer.Value = found.dwFileAttributes & DosAttributeBits;
  return Machine(answer);
}

MachineAnswer Win32Machine::Attributes(const std::string& name) {
  const std::wstring path = Utf8ToWide(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  HostAnswer answer;
  answer.Value = attributes & DosAttributeBits;
  return Machine(answer);
}

MachineEntry Win32Machine::Inspect(const std::string& name) {
  const std::wstring path = Utf8ToWide(name);
  MachineEntry entry;
  const DWORD old = GetFileAttributesW(path.c_str());
  const bool exists = old != INVALID_FILE_ATTRIBUTES;
  if (!exists || (old & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const HANDLE device = OpenDevice(path);
    if (device != INVALID_HANDLE_VALUE) {
      CloseHandle(device);
      entry.Kind = EntryKind::Device;
      return entry;
    }
  }
  if (!exists) return entry;
  if ((old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    entry.Kind = EntryKind::Other;
    return entry;
  }
  entry.Kind = EntryKind::File;
  entry.ReadOnly = (old & FILE_ATTRIBUTE_READONLY) != 0;
  entry.StandardOutput = ::SameAsStandardOutput(path);
  return entry;
}

bool Win32Machine::StandardStreamThere(StandardStream stream) {
  const HANDLE standard = GetStdHandle(StandardHandleOf(stream));
  return standard != nullptr && standard != INVALID_HANDLE_VALUE;
}

bool Win32Machine::IsStandardOutput(const std::string& path) { return ::SameAsStandardOutput(Utf8ToWide(path)); }

bool Win32Machine::IsTerminal(const std::string& path) {
  DWORD mode = 0;
  if (path.empty()) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR &&
           GetConsoleMode(out, &mode) != 0;
  }
  // Only a console answers a mode, and only to a handle that may read: NUL and COM1 are
  // character devices too. CON opened to read is the console's input, a console all the same.
  const HANDLE device = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  const bool console = GetFileType(device) == FILE_TYPE_CHAR && GetConsoleMode(device, &mode) != 0;
  CloseHandle(device);
  return console;
}

MachineAnswer Win32Machine::OpenStandard(StandardStream stream) {
  const HANDLE standard = GetStdHandle(StandardHandleOf(stream));
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE) return Machine(Failure(InvalidHandleCode));
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return FailedWith(GetLastError(), Win32Step::Name);
  }
  HostAnswer answer;
  answer.Value = MachineHandleOf(copy);
  return Machine(answer);
}

MachineAnswer Win32Machine::OpenExisting(const std::string& name, bool writable, bool& stream) {
  const std::wstring path = Utf8ToWide(name);
  const MachineAnswer opened = OpenPath(path, writable, OPEN_EXISTING, stream);
  if (!writable || (opened.Answer.FailureCode == 0 && opened.Answer.DeviceError < 0)) return opened;
  // A device that refuses to be opened for reading and writing at once (the console, under the
  // name CON) is written as its create wrote it: opened for writing alone.
  const HANDLE device = OpenDevice(path);
  if (device == INVALID_HANDLE_VALUE) return opened;
  stream = true;
  HostAnswer answer;
  answer.Value = MachineHandleOf(device);
  return Machine(answer);
}

MachineAnswer Win32Machine::OpenInPlace(const std::string& name, const MachineEntry& old, uint16_t attributes,
                                        bool& stream) {
  const std::wstring path = Utf8ToWide(name);
  if (old.Kind == EntryKind::Device) {
    const HANDLE device = OpenDevice(path);
    if (device != INVALID_HANDLE_VALUE) {
      stream = true;
      HostAnswer answer;
      answer.Value = MachineHandleOf(device);
      return Machine(answer);
    }
  }
  // Devices (NUL, CON) and a file that is standard output are written where they are.
  const bool existing = old.Kind == EntryKind::Other || old.Kind == EntryKind::Device;
  const MachineAnswer opened = OpenPath(path, true, existing ? OPEN_EXISTING : CREATE_ALWAYS, stream);
  if (opened.Answer.FailureCode == 0 && opened.Answer.DeviceError < 0 && (attributes & AttrReadOnly) != 0) {
    // The handle still writes; only later opens see the file as read-only.
    SetReadOnly(HandleOf(opened.Answer.Value));
  }
  return opened;
}

MachineAnswer Win32Machine::CreateTemporary(const std::string& name, uint16_t attributes, bool overOld,
                                            std::unique_ptr<TemporaryFile>& made) {
  const std::wstring path = Utf8ToWide(name);
  // The file is made under another name, so the system would find a name too long for it
  // only at the commit.
  if (path.size() - FolderOf(path).size() > MaxNameLength) return Machine(Failure(BadNameCode));
  // The temporary file, its rename and its removal go by the long form, so that a name whose own
  // path fits is never refused for the longer one beside it.
  const std::wstring target = LongForm(path);
  std::wstring hidden;
  const HANDLE handle = MakeTemporaryFile(FolderOf(target), hidden);
  if (handle == INVALID_HANDLE_VALUE) return FailedWith(NameError(GetLastError(), path), Win32Step::Name);
  if (hidden.size() >= TemporaryPathCapacity) {
    CloseHandle(handle);
    DeleteFileW(hidden.c_str());
    return Machine(Failure(BadNameCode));
  }
  const DWORD old = overOld ? GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES;
  DWORD keep = old != INVALID_FILE_ATTRIBUTES
                   ? old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE)
                   : 0;
  if ((attributes & AttrReadOnly) != 0) keep |= FILE_ATTRIBUTE_READONLY;
  auto file = std::make_unique<Win32Temporary>();
  file->Target = target;
  file->Attributes = keep;
  file->Path = WideToUtf8(hidden);
  hidden.copy(file->Temporary.data(), hidden.size());
  file->Remove = RemoveTemporaryFile;
  file->RemoveContext = file->Temporary.data();
  made = std::move(file);
  HostAnswer answer;
  answer.Value = MachineHandleOf(handle);
  return Machine(answer);
}

MachineAnswer Win32Machine::RenameTemporary(TemporaryFile& file) {
  auto& hidden = static_cast<Win32Temporary&>(file);
  // The old file is replaced in one step; the typed spelling is the name the file takes.
  if (!MoveFileExW(hidden.Temporary.data(), hidden.Target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return FailedWith(GetLastError(), Win32Step::Name);
  }
  if (hidden.Attributes != 0) SetFileAttributesW(hidden.Target.c_str(), hidden.Attributes);
  return {};
}

void Win32Machine::RemoveTemporary(TemporaryFile& file) {
  DeleteFileW(static_cast<Win32Temporary&>(file).Temporary.data());
}

MachineError Win32Machine::ReadAt(MachineHandle handle, bool stream, char* target, size_t count, int64_t offset,
                                  size_t& got) {
  return ReadFromFile(HandleOf(handle), stream, target, count, offset, got);
}

MachineError Win32Machine::WriteAt(MachineHandle handle, bool stream, const char* first, size_t firstCount,
                                   const char* second, size_t secondCount, int64_t offset, size_t& stored) {
  stored = 0;
  // Whether a stream is a console is asked once, at its first write, not at every one.
  bool* console = nullptr;
  if (stream) {
    const auto [known, fresh] = Consoles.try_emplace(handle, false);
    if (fresh) known->second = GetFileType(HandleOf(handle)) == FILE_TYPE_CHAR;
    console = &known->second;
  }
  if (firstCount != 0) {
    if (const DWORD error = WriteToFile(HandleOf(handle), stream, console, first, firstCount, offset, stored);
        error != 0) {
      return error;
    }
  }
  size_t more = 0;
  const DWORD error = WriteToFile(HandleOf(handle), stream, console, second, secondCount,
                                  offset + static_cast<int64_t>(firstCount), more);
  stored += more;
  return error;
}

bool Win32Machine::StreamMayWait(MachineHandle handle) {
  // A pipe tells how many bytes wait in it; a console or another device does not.
  DWORD waiting = 0;
  if (GetFileType(HandleOf(handle)) != FILE_TYPE_PIPE) return true;
  return PeekNamedPipe(HandleOf(handle), nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting == 0;
}

MachineError Win32Machine::Size(MachineHandle handle, int64_t& size) {
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(HandleOf(handle), &bytes)) return GetLastError();
  size = bytes.QuadPart;
  return 0;
}

MachineError Win32Machine::Close(MachineHandle handle) {
  Consoles.erase(handle);
  return CloseHandle(HandleOf(handle)) ? 0 : GetLastError();
}

bool Win32Machine::SameFile(MachineHandle handle, const std::string& path) {
  return SameIdentity(HandleOf(handle), Utf8ToWide(path));
}

bool Win32Machine::SameAsStandardOutput(MachineHandle handle) {
  DWORD volume = 0;
  DWORD openVolume = 0;
  uint64_t index = 0;
  uint64_t openIndex = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return Identity(out, volume, index) && Identity(HandleOf(handle), openVolume, openIndex) && volume == openVolume &&
         index == openIndex;
}

MachineAnswer Win32Machine::Translate(MachineError error, MachineStep step) { return TranslateWin32Error(error, step); }

Win32Files::Win32Files(size_t bufferSize) : HandleFiles(std::make_unique<Win32Machine>(), bufferSize) {}
