#include "host/handle_files.h"

#include <algorithm>
#include <cstdint>

#include "host/buffered_file.h"
#include "host/interruption.h"

// DOS's standard handles 0 to 4 are never handed out, so that nothing this host opens can
// be mistaken for them.
constexpr int16_t FirstHandle = 5;
constexpr int16_t LastHandle = 32767;

// Stream: a pipe or a device.
struct HandleFile : BufferedFile {
  MachineHandle Handle = 0;
};

namespace {

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

HostAnswer Answer(int64_t value) {
  HostAnswer answer;
  answer.Value = value;
  return answer;
}

bool IsFailure(const HostAnswer& answer) { return answer.FailureCode != 0 || answer.DeviceError >= 0; }

bool IsStandardName(const std::string& name) { return name == "-"; }

// The buffering's calls on one open file.
struct OpenFileCalls final : MachineFileCalls {
  OpenFileCalls(FileMachine& machine, const HandleFile& file, const StreamWaitHook* waitHook = nullptr)
      : Machine(machine), File(file), WaitHook(waitHook) {}
  MachineError ReadAt(char* target, size_t count, int64_t offset, size_t& got) override {
    // Every read of a stream comes here, the refills of the read-ahead among them: the one
    // place to let the screen catch up before the program may sit waiting for the input.
    if (File.Stream && WaitHook != nullptr && WaitHook->Call != nullptr && Machine.StreamMayWait(File.Handle)) {
      WaitHook->Call(WaitHook->Context);
    }
    return Machine.ReadAt(File.Handle, File.Stream, target, count, offset, got);
  }
  MachineError WriteAt(const char* data, size_t count, int64_t offset, size_t& stored) override {
    return Machine.WriteAt(File.Handle, File.Stream, nullptr, 0, data, count, offset, stored);
  }
  MachineError WriteTwoAt(const char* first, size_t firstCount, const char* second, size_t secondCount, int64_t offset,
                          size_t& stored) override {
    return Machine.WriteAt(File.Handle, File.Stream, first, firstCount, second, secondCount, offset, stored);
  }
  FileMachine& Machine;
  const HandleFile& File;
  const StreamWaitHook* WaitHook;
};

}  // namespace

HandleFiles::HandleFiles(std::unique_ptr<FileMachine> machine, size_t bufferSize)
    : TypedWords(machine->TypedWords), Files(std::move(machine)), BufferSize(bufferSize) {
  NameLimit = Files->NameLimit;
}

HandleFiles::~HandleFiles() {
  for (size_t slot = 0; slot < Handles.size(); ++slot) {
    if (Handles[slot]) Close(static_cast<int16_t>(slot + FirstHandle));
  }
  // A run that never committed has not succeeded.
  Commit(false);
}

HandleFile* HandleFiles::Find(int16_t handle) {
  if (handle < FirstHandle) return nullptr;
  const auto slot = static_cast<size_t>(handle - FirstHandle);
  return slot < Handles.size() ? Handles[slot].get() : nullptr;
}

bool HandleFiles::HandleLeft() const {
  size_t used = 0;
  while (used < Handles.size() && Handles[used]) ++used;
  return used + FirstHandle <= static_cast<size_t>(LastHandle);
}

HostAnswer HandleFiles::Failed(HostAnswer answer, int64_t extendedError, HostCause cause) {
  LastCause = cause;
  if (extendedError >= 0) {
    LastExtendedError = extendedError;
  } else if (answer.DeviceError >= 0) {
    LastExtendedError = 19 + answer.DeviceError;  // DOS numbers its device errors from 19
  } else if (answer.FailureCode != 0) {
    LastExtendedError = answer.FailureCode;
  }
  return answer;
}

HostAnswer HandleFiles::FindFirst(const std::string& name, uint16_t attributeMask) {
  if (IsStandardName(name)) {
    if (!Files->StandardStreamThere(StandardStream::Input)) return Failed(Failure(FileNotFoundCode));
    return Answer(AttrArchive);
  }
  const std::string path = Files->InputPath(name);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  const MachineAnswer found = Files->Search(path);
  if (IsFailure(found.Answer)) return Failed(found);
  // Names are literal: "?" and "*" never stand for other characters.
  const auto attributes = static_cast<uint16_t>(found.Answer.Value);
  const uint16_t searchable = attributeMask | AttrReadOnly | AttrArchive;
  if ((attributes & ~searchable) != 0) {
    return Failed(Failure(FileNotFoundCode), -1,
                  (attributes & AttrDirectory) != 0 ? HostCause::IsAFolder : HostCause::None);
  }
  return Answer(attributes);
}

HostAnswer HandleFiles::OpenPath(const std::string& path, bool writable) {
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  if (!HandleLeft()) return Failed(Failure(NoHandleLeftCode));
  bool stream = false;
  const MachineAnswer opened = Files->OpenExisting(path, writable, stream);
  if (IsFailure(opened.Answer)) return Failed(opened);
  return AddFile(opened.Answer.Value, writable, stream);
}

HostAnswer HandleFiles::AddFile(MachineHandle handle, bool writable, bool stream) {
  size_t slot = 0;
  while (slot < Handles.size() && Handles[slot]) ++slot;
  if (slot + FirstHandle > static_cast<size_t>(LastHandle)) {
    Files->Close(handle);
    return Failed(Failure(NoHandleLeftCode));
  }
  auto file = std::make_unique<HandleFile>();
  file->Handle = handle;
  file->Writable = writable;
  file->Stream = stream;
  if (slot == Handles.size()) Handles.emplace_back();
  Handles[slot] = std::move(file);
  return Answer(static_cast<int64_t>(slot) + FirstHandle);
}

// Standard input and output are read and written in order, whatever they are: a file the
// shell opened may stand anywhere or be open for appending.
HostAnswer HandleFiles::OpenStandard(StandardStream stream, bool writable) {
  const MachineAnswer copy = Files->OpenStandard(stream);
  if (IsFailure(copy.Answer)) return Failed(copy);
  return AddFile(copy.Answer.Value, writable, true);
}

HostAnswer HandleFiles::Open(const std::string& name, HostAccess access) {
  const bool writable = access == HostAccess::ReadWrite;
  if (IsStandardName(name)) return OpenStandard(writable ? StandardStream::Output : StandardStream::Input, writable);
  if (!writable) return OpenPath(Files->InputPath(name), false);
  const std::string path = Files->OutputPath(name);
  for (const auto& file : Temporaries) {
    if (Files->SamePath(file->Output, path)) return OpenPath(file->Path, true);
  }
  return OpenPath(path, true);
}

HostAnswer HandleFiles::Create(const std::string& name, uint16_t attributes, InPlace inPlace) {
  if (IsStandardName(name)) {
    if (inPlace == InPlace::Refused) return Failed(Failure(AccessDeniedCode));
    return OpenStandard(StandardStream::Output, true);
  }
  const std::string path = Files->OutputPath(name);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  const MachineEntry old = Files->Inspect(path);
  const bool exists = old.Kind != EntryKind::Missing;
  if (!exists || (old.Kind == EntryKind::File && !old.StandardOutput)) {
    // An old file that may not be written is refused as writing it in place would be.
    if (exists && old.ReadOnly) return Failed(Failure(AccessDeniedCode));
    HostAnswer answer = CreateTemporary(path, attributes, exists);
    if (!IsFailure(answer)) return answer;
    // Only a folder that refuses new entries for good lets the old file be written where it
    // is. A full disk, inodes run out, an I/O error or no handle left may clear a moment
    // later, and writing in place then would lose the old file at the next failure.
    if (!exists || inPlace == InPlace::Refused || LastCause != HostCause::PermissionDenied) return answer;
  } else if (inPlace == InPlace::Refused) {
    return Failed(Failure(AccessDeniedCode));
  }
  if (!HandleLeft()) return Failed(Failure(NoHandleLeftCode));
  bool stream = false;
  const MachineAnswer opened = Files->OpenInPlace(path, old, attributes, stream);
  if (IsFailure(opened.Answer)) return Failed(opened);
  return AddFile(opened.Answer.Value, true, stream);
}

HostAnswer HandleFiles::CreateTemporary(const std::string& path, uint16_t attributes, bool overOld) {
  // A new set of outputs: interrupts held by the commit of an earlier one end runs again.
  ResumeInterrupts();
  for (auto it = Temporaries.begin(); it != Temporaries.end(); ++it) {
    if (Files->SamePath((*it)->Output, path)) {
      Discard(**it);
      Temporaries.erase(it);
      break;
    }
  }
  std::unique_ptr<TemporaryFile> made;
  // The file and the step that removes it on an interrupt come into being together: an
  // interrupt between the two (on Windows the console's handler runs on a thread of its own)
  // would leave the file behind. One that got in first is ending the run: nothing is made.
  if (!HoldInterrupts()) return Failed(Failure(AccessDeniedCode));
  const MachineAnswer created = Files->CreateTemporary(path, attributes, overOld, made);
  if (!IsFailure(created.Answer) && made->Remove != nullptr) {
    made->InterruptSlot = AddInterruptStep(made->Remove, made->RemoveContext);
  }
  EndHoldingInterrupts(false);
  if (IsFailure(created.Answer)) return Failed(created);
  made->Output = path;
  Temporaries.push_back(std::move(made));
  const HostAnswer answer = AddFile(created.Answer.Value, true, false);
  if (IsFailure(answer)) {
    Discard(*Temporaries.back());
    Temporaries.pop_back();
  }
  return answer;
}

void HandleFiles::Discard(TemporaryFile& file) {
  Files->RemoveTemporary(file);
  RemoveInterruptStep(file.InterruptSlot);
  file.InterruptSlot = -1;
}

HostAnswer HandleFiles::Commit(bool keep) {
  MachineAnswer failure;
  bool holding = false;
  bool renamed = false;
  int64_t renamedBefore = 0;  // files under their names before a failed rename
  for (const auto& file : Temporaries) {
    if (keep && !IsFailure(failure.Answer)) {
      // The first rename is the point of no return. An interrupt that got in before it has
      // removed the temporary files and is ending the run: nothing is committed then.
      if (!holding) {
        holding = true;
        keep = HoldInterrupts();
      }
      if (keep) {
        const MachineAnswer answer = Files->RenameTemporary(*file);
        if (!IsFailure(answer.Answer)) {
          renamed = true;
          ++renamedBefore;
          RemoveInterruptStep(file->InterruptSlot);
          file->InterruptSlot = -1;
          continue;
        }
        failure = answer;
      }
    }
    Discard(*file);
  }
  Temporaries.clear();
  if (holding) EndHoldingInterrupts(renamed);
  if (IsFailure(failure.Answer)) failure.Answer.Value = renamedBefore;
  return Failed(failure);
}

HostAnswer HandleFiles::WritesInPlace(const std::string& name) {
  if (IsStandardName(name)) return Answer(1);
  const std::string path = Files->OutputPath(name);
  if (path.empty()) return Answer(0);
  const MachineEntry old = Files->Inspect(path);
  if (old.Kind == EntryKind::Device || old.Kind == EntryKind::Other) return Answer(1);
  return Answer(old.Kind == EntryKind::File && old.StandardOutput ? 1 : 0);
}

HostAnswer HandleFiles::IsStandardOutput(const std::string& name) {
  if (IsStandardName(name)) return Answer(1);
  const std::string path = Files->OutputPath(name);
  return Answer(!path.empty() && Files->IsStandardOutput(path) ? 1 : 0);
}

HostAnswer HandleFiles::IsTerminal(const std::string& name) {
  if (IsStandardName(name)) return Answer(Files->IsTerminal({}) ? 1 : 0);
  const std::string path = Files->OutputPath(name);
  return Answer(!path.empty() && Files->IsTerminal(path) ? 1 : 0);
}

HostAnswer HandleFiles::Close(int16_t handle) {
  TakeBackReadAhead(handle);
  HandleFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  size_t stored = 0;
  OpenFileCalls calls(*Files, *file);
  const MachineError flushError = FlushBuffer(*file, calls, stored);
  const MachineError closeError = Files->Close(file->Handle);
  Handles[static_cast<size_t>(handle - FirstHandle)].reset();
  while (!Handles.empty() && !Handles.back()) Handles.pop_back();
  if (flushError != 0) return Failed(Files->Translate(flushError, MachineStep::Flush));
  if (closeError != 0) return Failed(Files->Translate(closeError, MachineStep::Flush));
  return {};
}

void HandleFiles::OfferReadAhead(int16_t handle) {
  ReadAhead = {};
  if (const HandleFile* file = Find(handle); file != nullptr) ReadAhead = ReadAheadOf(*file, handle, SharesReadAhead);
}

void HandleFiles::TakeBackReadAhead(int16_t handle) {
  if (ReadAhead.Handle == 0 || ReadAhead.Handle != handle) return;
  if (HandleFile* file = Find(handle); file != nullptr) ::TakeBackReadAhead(*file, ReadAhead);
  ReadAhead = {};
}

HostAnswer HandleFiles::Read(int16_t handle, char* target, uint32_t count) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = ReadBuffered(handle, target, count);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer HandleFiles::Seek(int16_t handle, int64_t offset, uint8_t origin) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = MovePosition(handle, offset, origin);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer HandleFiles::ReadBuffered(int16_t handle, char* target, uint32_t count) {
  HandleFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  OpenFileCalls calls(*Files, *file, WaitHook);
  const BufferedResult result = ReadThroughBuffer(*file, calls, BufferSize, target, count);
  if (result.Error != 0) {
    return Failed(Files->Translate(result.Error, result.Flushing ? MachineStep::Flush : MachineStep::Read));
  }
  HostAnswer answer = Answer(result.Value);
  answer.Stream = file->Stream;
  return answer;
}

HostAnswer HandleFiles::Write(int16_t handle, const char* data, uint32_t count) {
  TakeBackReadAhead(handle);
  HandleFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  if (!file->Writable) return Failed(Failure(AccessDeniedCode));
  OpenFileCalls calls(*Files, *file);
  const BufferedResult result = WriteThroughBuffer(*file, calls, BufferSize, data, count);
  LastCause = HostCause::None;
  if (result.Error != 0) {
    // A full disk is a short write, which the caller finds in the count.
    const MachineAnswer failure = Files->Translate(result.Error, MachineStep::Write);
    if (IsFailure(failure.Answer)) return Failed(failure);
    LastCause = failure.Cause;  // for the short write the caller finds
  }
  return Answer(result.Value);
}

HostAnswer HandleFiles::MovePosition(int16_t handle, int64_t offset, uint8_t origin) {
  HandleFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  HandleFile& f = *file;
  int64_t base = 0;
  if (origin == SeekFromCurrent) {
    base = f.Position;
  } else if (origin == SeekFromEnd && f.Stream) {
    return Answer(NoLength);
  } else if (origin == SeekFromEnd) {
    int64_t size = 0;
    if (const MachineError error = Files->Size(f.Handle, size); error != 0) {
      return Failed(Files->Translate(error, MachineStep::Name));
    }
    base = size;
    if (f.Mode == BufferMode::Writing) base = std::max(base, f.BufferStart + static_cast<int64_t>(f.BufferLength));
  } else if (origin != SeekFromStart) {
    return Failed(Failure(InvalidFunctionCode));
  }
  // The position moves without a machine call; the next read or write goes there.
  if (offset < 0 ? base + offset < 0 : base > INT64_MAX - offset) return Failed(Failure(InvalidFunctionCode));
  f.Position = base + offset;
  return Answer(f.Position);
}

HostAnswer HandleFiles::GetAttributes(const std::string& name) {
  if (IsStandardName(name)) {
    if (!Files->StandardStreamThere(StandardStream::Output)) return Failed(Failure(FileNotFoundCode));
    return Answer(AttrArchive);
  }
  // Asked about the output whose creation was denied: the name as the user typed it.
  const std::string path = Files->OutputPath(name);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  const MachineAnswer found = Files->Attributes(path);
  if (IsFailure(found.Answer)) return Failed(found);
  return found.Answer;
}

HostAnswer HandleFiles::ExtendedError() { return Answer(LastExtendedError); }

HostAnswer HandleFiles::FailureCause() { return Answer(static_cast<int64_t>(LastCause)); }

// Answers like DOS 5, which has the extended-error service.
HostAnswer HandleFiles::Version() { return Answer(5); }

HostAnswer HandleFiles::SameFile(int16_t handle, const std::string& name) {
  HandleFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  if (IsStandardName(name)) return Answer(Files->SameAsStandardOutput(file->Handle) ? 1 : 0);
  const std::string path = Files->OutputPath(name);
  return Answer(!path.empty() && Files->SameFile(file->Handle, path) ? 1 : 0);
}
