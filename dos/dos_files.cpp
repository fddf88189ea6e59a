#include "dos/dos_files.h"

#include "host/host_files.h"

// Each operation: DosEnter, its steps, DosLeave. A device error abandons the steps through
// DosAbandoned, and the catch sets the operation's failure result.

namespace {

// Ordinary, read-only, hidden and system files; no directories, no volume label.
constexpr uint16_t SearchAttributes = AttrReadOnly | AttrHidden | AttrSystem | AttrArchive;

bool Failed(const HostAnswer& answer) { return answer.FailureCode != 0; }

}  // namespace

int16_t DosFileExists(DosLibrary& dos, const std::string& name) {
  DosEnter(dos, DosOperation::FileExists);
  int16_t result = 0;
  try {
    if (const uint16_t bad = MakeDosName(dos, name); bad != 0) {
      RecordFailureCode(dos, bad);
    } else {
      const HostAnswer found =
          DosCall(dos, [&](HostFiles& host) { return host.FindFirst(dos.NameBuffer, SearchAttributes); });
      if (!Failed(found)) {
        result = DosTrue;
      } else if (found.FailureCode != FileNotFoundCode) {
        // A plain "file not found" is the answer the test asks for, not a failure.
        RecordFailureCode(dos, found.FailureCode);
      }
    }
  } catch (const DosAbandoned&) {
    result = 0;
  }
  DosLeave(dos);
  return result;
}

void DosOpen(DosLibrary& dos, const std::string& name, int16_t& handle, DosAccess access) {
  DosEnter(dos, DosOperation::Open);
  try {
    if (const uint16_t bad = MakeDosName(dos, name); bad != 0) {
      RecordFailureCode(dos, bad);
      handle = -1;
    } else {
      const HostAccess mode = access == DosAccess::ReadOnly ? HostAccess::ReadOnly : HostAccess::ReadWrite;
      const HostAnswer opened = DosCall(dos, [&](HostFiles& host) { return host.Open(dos.NameBuffer, mode); });
      if (Failed(opened)) {
        RecordFailureCode(dos, RefineOpenDenial(dos, opened.FailureCode));
        handle = -1;
      } else {
        handle = static_cast<int16_t>(opened.Value);
      }
    }
  } catch (const DosAbandoned&) {
    handle = -1;
  }
  DosLeave(dos);
}

void DosCreate(DosLibrary& dos, const std::string& name, InPlace inPlace) {
  DosEnter(dos, DosOperation::Create);
  try {
    if (const uint16_t bad = MakeDosName(dos, name); bad != 0) {
      RecordFailureCode(dos, bad);
    } else {
      const HostAnswer created =
          DosCall(dos, [&](HostFiles& host) { return host.Create(dos.NameBuffer, AttrArchive, inPlace); });
      if (Failed(created)) {
        RecordFailureCode(dos, RefineCreateDenial(dos, created.FailureCode, dos.NameBuffer));
      } else {
        // The caller opens the file itself. A close that fails here, whatever its cause, says
        // the file system cannot keep the new file: the create has failed.
        const auto handle = static_cast<int16_t>(created.Value);
        const HostAnswer closed = DosCall(dos, [&](HostFiles& host) { return host.Close(handle); });
        if (Failed(closed)) RecordFailureCode(dos, closed.FailureCode);
      }
    }
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
}

void DosClose(DosLibrary& dos, int16_t handle) {
  DosEnter(dos, DosOperation::Close);
  try {
    // The standard handles are never closed, and a variable never opened (0) is one of them.
    if (static_cast<uint16_t>(handle) <= 4) {
      RecordFailureCode(dos, InvalidHandleCode);
    } else {
      const HostAnswer closed = DosCall(dos, [&](HostFiles& host) { return host.Close(handle); });
      if (Failed(closed)) RecordFailureCode(dos, closed.FailureCode);
    }
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
}

int16_t DosAtEnd(DosLibrary& dos, int16_t handle) {
  DosEnter(dos, DosOperation::AtEnd);
  // A byte the host has read ahead answers the test as the probe read and its move back
  // would: not at the end, the position unchanged, nothing recorded.
  const HostReadAhead& ahead = *dos.Host->Window;
  if (ahead.Handle == handle && handle != 0 && ahead.Next < ahead.End) {
    DosLeave(dos);
    return 0;
  }
  int16_t result = DosTrue;
  try {
    char probe = 0;
    const HostAnswer read = DosCall(dos, [&](HostFiles& host) { return host.Read(handle, &probe, 1); });
    if (Failed(read)) {
      RecordFailureCode(dos, read.FailureCode);
    } else if (read.Value > 0) {
      // Only whether a byte came matters; the move back is not examined.
      DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, -1, SeekFromCurrent); });
      result = 0;
    }
  } catch (const DosAbandoned&) {
    result = DosTrue;
  }
  DosLeave(dos);
  return result;
}

void DosReadBytes(DosLibrary& dos, int16_t handle, std::string& target) {
  DosEnter(dos, DosOperation::ReadBytes);
  try {
    const size_t wanted = target.size();
    if (wanted == 0) {
      RecordFailureCode(dos, BadLengthCode);
    } else {
      size_t done = 0;
      bool failed = false;
      for (;;) {
        const HostAnswer read = DosCall(dos, [&](HostFiles& host) {
          return host.Read(handle, target.data() + done, static_cast<uint32_t>(wanted - done));
        });
        if (Failed(read)) {
          RecordFailureCode(dos, read.FailureCode);
          failed = true;
          break;
        }
        done += static_cast<size_t>(read.Value);
        // A stream gives what it has at hand: the rest is read as it comes, up to its end.
        if (done == wanted || !read.Stream || read.Value == 0) break;
      }
      if (done < wanted && !failed) RecordFailureCode(dos, ShortReadCode);
    }
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
}

int64_t DosLength(DosLibrary& dos, int16_t handle) {
  DosEnter(dos, DosOperation::Length);
  int64_t result = -1;
  try {
    const HostAnswer here = DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, 0, SeekFromCurrent); });
    if (Failed(here)) {
      RecordFailureCode(dos, here.FailureCode);
    } else {
      const HostAnswer end = DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, 0, SeekFromEnd); });
      if (Failed(end)) {
        RecordFailureCode(dos, end.FailureCode);
      } else {
        const HostAnswer back =
            DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, here.Value, SeekFromStart); });
        if (Failed(back)) {
          RecordFailureCode(dos, back.FailureCode);
        } else {
          result = end.Value;
        }
      }
    }
  } catch (const DosAbandoned&) {
    result = -1;
  }
  DosLeave(dos);
  return result;
}

void DosSeek(DosLibrary& dos, int16_t handle, int64_t position) {
  DosEnter(dos, DosOperation::Seek);
  try {
    // Only 0 is refused here; the other standard handles go to the host, which refuses them.
    if (handle == 0) {
      RecordFailureCode(dos, InvalidHandleCode);
    } else {
      const HostAnswer moved =
          DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, position, SeekFromStart); });
      if (Failed(moved)) RecordFailureCode(dos, moved.FailureCode);
    }
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
}

void DosWrite(DosLibrary& dos, int16_t handle, std::string_view text) {
  DosEnter(dos, DosOperation::Write);
  try {
    if (text.empty()) {
      RecordFailureCode(dos, BadLengthCode);
    } else {
      const HostAnswer written = DosCall(
          dos, [&](HostFiles& host) { return host.Write(handle, text.data(), static_cast<uint32_t>(text.size())); });
      if (Failed(written)) {
        RecordFailureCode(dos, written.FailureCode);
      } else if (written.Value < static_cast<int64_t>(text.size())) {
        TakeHostCause(dos);  // a full disk, say, which the host noted beside the short count
        RecordFailureCode(dos, ShortWriteCode);
      }
    }
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
}

int16_t DosSameFile(DosLibrary& dos, int16_t handle, const std::string& name) {
  DosEnter(dos, DosOperation::SameFile);
  int16_t result = 0;
  try {
    if (const uint16_t bad = MakeDosName(dos, name); bad != 0) {
      RecordFailureCode(dos, bad);
    } else {
      const HostAnswer same = DosCall(dos, [&](HostFiles& host) { return host.SameFile(handle, dos.NameBuffer); });
      if (Failed(same)) {
        RecordFailureCode(dos, same.FailureCode);
      } else if (same.Value != 0) {
        result = DosTrue;
      }
    }
  } catch (const DosAbandoned&) {
    result = 0;
  }
  DosLeave(dos);
  return result;
}

int64_t DosCommit(DosLibrary& dos, bool keep) {
  DosEnter(dos, DosOperation::Commit);
  int64_t before = 0;
  try {
    // Taken before DosCall looks at the answer: a device error (an I/O error at a rename)
    // abandons the operation, and the count of files already under their names must survive it.
    const HostAnswer committed = DosCall(dos, [&](HostFiles& host) {
      const HostAnswer answer = host.Commit(keep);
      if (answer.FailureCode != 0 || answer.DeviceError >= 0) before = answer.Value;
      return answer;
    });
    if (Failed(committed)) RecordFailureCode(dos, committed.FailureCode);
  } catch (const DosAbandoned&) {
  }
  DosLeave(dos);
  return before;
}

int16_t DosWritesInPlace(DosLibrary& dos, const std::string& name) {
  DosEnter(dos, DosOperation::WritesInPlace);
  int16_t result = 0;
  try {
    if (const uint16_t bad = MakeDosName(dos, name); bad != 0) {
      RecordFailureCode(dos, bad);
    } else {
      const HostAnswer inPlace = DosCall(dos, [&](HostFiles& host) { return host.WritesInPlace(dos.NameBuffer); });
      if (Failed(inPlace)) {
        RecordFailureCode(dos, inPlace.FailureCode);
      } else if (inPlace.Value != 0) {
        result = DosTrue;
      }
    }
  } catch (const DosAbandoned&) {
    result = 0;
  }
  DosLeave(dos);
  return result;
}
