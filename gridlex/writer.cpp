// Writing a GRIDLEX file: each word front-coded against the one before as the packing pass
// codes it, in the order given or held and sorted as --sort holds them, written in blocks to a
// temporary file that the commit renames into place, or gathered in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "gridlex/gridlex.h"
#include "gridlex/library_files.h"
#include "textutil/byte_scan.h"
#include "textutil/cp437.h"
#include "textutil/upper_intl_map.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/held_words.h"

struct gridlex_writer {
  LibraryFiles Files;
  int16_t Handle = 0;
  bool InMemory = false;
  std::string Memory;  // a memory writer's bytes
  size_t Length = 0;
  bool Sort = false;
  bool Utf8 = false;
  std::string Prev;        // the word written last, blanks before the first, as a run starts
  uint64_t ShortPrev = 0;  // Prev of a short word, in order (wordlist/gridlex_format.h)
  std::string Token;
  std::string Records;  // gathered towards the next block
  size_t Gathered = 0;
  HeldWords Held;
  size_t Added = 0;
  size_t Written = 0;
  bool Committed = false;
  bool Failed = false;
};

namespace {

// path is null for a writer into memory.
gridlex_error Start(gridlex_writer& writer, const gridlex_write_options* options, const char* path) {
  if (const gridlex_error error = ChooseWordLength(options != nullptr ? options->length : 0, path, writer.Length);
      error != GRIDLEX_OK) {
    return error;
  }
  writer.Sort = options != nullptr && options->sort != 0;
  writer.Utf8 = options != nullptr && options->utf8 != 0;
  // Words move in chunks of eight: room past each.
  writer.Prev.assign(writer.Length + ChunkSlack, '\0');
  std::memset(writer.Prev.data(), ' ', writer.Length);
  std::memcpy(&writer.ShortPrev, writer.Prev.data(), std::min<size_t>(writer.Length, sizeof writer.ShortPrev));
  if (IsShortWord(writer.Length)) writer.ShortPrev &= LowBytes(writer.Length);
  writer.Token.assign(writer.Length + ChunkSlack, '\0');
  writer.Records.assign(OutputBlock + writer.Length + 1 + ChunkSlack, '\0');
  StartHeldWords(writer.Held, writer.Length);
  return GRIDLEX_OK;
}

// Writes what was gathered. False when the write failed.
bool Flush(gridlex_writer& writer) {
  const std::string_view block(writer.Records.data(), writer.Gathered);
  writer.Gathered = 0;
  if (writer.InMemory) {
    writer.Memory.append(block);
    return true;
  }
  DosWrite(writer.Files.Dos, writer.Handle, block);
  return !DosFailed(writer.Files.Dos);
}

// Codes the word in Token after the word before. False when a write failed.
bool Code(gridlex_writer& writer) {
  const size_t record =
      EncodeWordInto(writer.Token.data(), writer.Prev.data(), writer.Length, writer.Records.data() + writer.Gathered);
  if (record == 0) return true;  // the word before once more
  writer.Gathered += record;
  std::swap(writer.Token, writer.Prev);
  ++writer.Written;
  return writer.Gathered < OutputBlock || Flush(writer);
}

// Codes a short word held in a value (upper-cased, the bytes past it 0) after the word before,
// in order, as the packing pass codes one. False when a write failed.
bool CodeShort(gridlex_writer& writer, uint64_t value) {
  ++writer.Added;
  const size_t record =
      EncodeShortWord(value, writer.ShortPrev, writer.Length, writer.Records.data() + writer.Gathered);
  if (record == 0) return true;
  writer.ShortPrev = value;
  writer.Gathered += record;
  ++writer.Written;
  return writer.Gathered < OutputBlock || Flush(writer);
}

gridlex_error Fail(gridlex_writer& writer, gridlex_error error) {
  writer.Failed = true;
  return FailWithCause(writer.Files, error);
}

gridlex_error Add(gridlex_writer& writer, std::string_view word) {
  if (writer.Committed || writer.Failed) return GRIDLEX_ERROR_STATE;
  std::string bytes;
  if (writer.Utf8 && !Utf8ToCp437(word, bytes)) return GRIDLEX_ERROR_CHARACTER;
  const std::string_view cp437 = writer.Utf8 ? std::string_view(bytes) : word;
  // A record ends at a byte of 32 or less: a word holding one would read back as others.
  if (FindByteBelow(cp437.data(), cp437.data() + cp437.size(), 33) != cp437.data() + cp437.size()) {
    return GRIDLEX_ERROR_CHARACTER;
  }
  if (cp437.size() != writer.Length) return GRIDLEX_ERROR_LENGTH;
  if (IsShortWord(writer.Length) && !writer.Sort) {
    uint64_t value = 0;
    std::memcpy(&value, cp437.data(), writer.Length);
    return CodeShort(writer, UpperIntlChunk(value)) ? GRIDLEX_OK : Fail(writer, GRIDLEX_ERROR_WRITE);
  }
  UpperIntlInto(cp437.data(), cp437.size(), writer.Token.data());
  ++writer.Added;
  if (writer.Sort) {
    HoldWord(writer.Held, writer.Token.data());
    return GRIDLEX_OK;
  }
  return Code(writer) ? GRIDLEX_OK : Fail(writer, GRIDLEX_ERROR_WRITE);
}

gridlex_error Created(gridlex_writer* writer, gridlex_writer** out, gridlex_error error) {
  if (error != GRIDLEX_OK && error != GRIDLEX_ERROR_OPEN) {
    gridlex_abort(writer);
    return error;
  }
  *out = writer;  // after a failed create, for its cause
  return error;
}

}  // namespace

gridlex_error gridlex_create_file(const char* path, const gridlex_write_options* options, gridlex_writer** out) {
  if (path == nullptr || out == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *out = nullptr;
  auto* writer = new (std::nothrow) gridlex_writer;
  if (writer == nullptr) return GRIDLEX_ERROR_MEMORY;
  try {
    if (const gridlex_error error = Start(*writer, options, path); error != GRIDLEX_OK) {
      return Created(writer, out, error);
    }
    OpenLibraryFiles(writer->Files, path);
    DosLibrary& dos = writer->Files.Dos;
    // A temporary file beside the output until the commit, never the old file itself.
    DosCreate(dos, writer->Files.Name, InPlace::Refused);
    if (!DosFailed(dos)) DosOpen(dos, writer->Files.Name, writer->Handle);
    if (DosFailed(dos)) {
      writer->Handle = 0;
      writer->Failed = true;
      return Created(writer, out, FailWithCause(writer->Files, GRIDLEX_ERROR_OPEN));
    }
    return Created(writer, out, GRIDLEX_OK);
  } catch (const std::bad_alloc&) {
    return Created(writer, out, GRIDLEX_ERROR_MEMORY);
  }
}

gridlex_error gridlex_create_memory(const gridlex_write_options* options, gridlex_writer** out) {
  if (options == nullptr || out == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *out = nullptr;
  auto* writer = new (std::nothrow) gridlex_writer;
  if (writer == nullptr) return GRIDLEX_ERROR_MEMORY;
  try {
    writer->InMemory = true;
    return Created(writer, out, Start(*writer, options, nullptr));
  } catch (const std::bad_alloc&) {
    return Created(writer, out, GRIDLEX_ERROR_MEMORY);
  }
}

gridlex_error gridlex_add(gridlex_writer* writer, const char* word, size_t size) {
  if (writer == nullptr || (word == nullptr && size != 0)) return GRIDLEX_ERROR_ARGUMENT;
  try {
    return Add(*writer, std::string_view(word, size));
  } catch (const std::bad_alloc&) {
    return GRIDLEX_ERROR_MEMORY;
  }
}

gridlex_error gridlex_add_batch(gridlex_writer* writer, const char* words, size_t size, size_t* added) {
  if (added != nullptr) *added = 0;
  if (writer == nullptr || (words == nullptr && size != 0)) return GRIDLEX_ERROR_ARGUMENT;
  const char* at = words;
  const char* const end = words + size;
  const size_t length = writer->Length;
  // Short words in order are taken in a value straight from the line, as the packing pass takes
  // them; any other line goes through Add, which also says why a line is no word.
  const bool shortInOrder = IsShortWord(length) && !writer->Sort && !writer->Utf8;
  try {
    while (at < end) {
      const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at));
      const char* const feed = found != nullptr ? static_cast<const char*>(found) : end;
      size_t line = static_cast<size_t>(feed - at);
      if (line > 0 && at[line - 1] == '\r') --line;
      uint64_t value = 0;
      if (shortInOrder && line == length) std::memcpy(&value, at, length);
      if (shortInOrder && line == length && (BytesBelow(value, 33) & LowBytes(length)) == 0 && !writer->Committed &&
          !writer->Failed) {
        if (!CodeShort(*writer, UpperIntlChunk(value))) return Fail(*writer, GRIDLEX_ERROR_WRITE);
      } else if (const gridlex_error error = Add(*writer, std::string_view(at, line)); error != GRIDLEX_OK) {
        return error;
      }
      if (added != nullptr) ++*added;
      at = feed + 1;
    }
  } catch (const std::bad_alloc&) {
    return GRIDLEX_ERROR_MEMORY;
  }
  return GRIDLEX_OK;
}

gridlex_error gridlex_commit(gridlex_writer* writer) {
  if (writer == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  if (writer->Committed || writer->Failed) return GRIDLEX_ERROR_STATE;
  try {
    if (writer->Sort) {
      SortHeldWords(writer->Held);
      for (size_t i = 0; i < writer->Held.Count; ++i) {
        std::memcpy(writer->Token.data(), HeldWord(writer->Held, i), writer->Length);
        if (!Code(*writer)) return Fail(*writer, GRIDLEX_ERROR_WRITE);
      }
      ReleaseHeldWords(writer->Held);
    }
    writer->Records[writer->Gathered++] = static_cast<char>(EndByte);
    if (!Flush(*writer)) return Fail(*writer, GRIDLEX_ERROR_WRITE);
  } catch (const std::bad_alloc&) {
    writer->Failed = true;
    return GRIDLEX_ERROR_MEMORY;
  }
  if (!writer->InMemory) {
    DosLibrary& dos = writer->Files.Dos;
    // Closing stores the last bytes; only a whole file is renamed over the old one.
    DosClose(dos, writer->Handle);
    writer->Handle = 0;
    if (DosFailed(dos)) {
      DosCommit(dos, false);
      return Fail(*writer, GRIDLEX_ERROR_WRITE);
    }
    DosCommit(dos, true);
    if (DosFailed(dos)) return Fail(*writer, GRIDLEX_ERROR_WRITE);
  }
  writer->Committed = true;
  return GRIDLEX_OK;
}

gridlex_error gridlex_memory(const gridlex_writer* writer, const void** bytes, size_t* size) {
  if (writer == nullptr || bytes == nullptr || size == nullptr || !writer->InMemory) return GRIDLEX_ERROR_ARGUMENT;
  if (!writer->Committed) return GRIDLEX_ERROR_STATE;
  *bytes = writer->Memory.data();
  *size = writer->Memory.size();
  return GRIDLEX_OK;
}

size_t gridlex_written(const gridlex_writer* writer) { return writer == nullptr ? 0 : writer->Written; }
size_t gridlex_repeated(const gridlex_writer* writer) {
  if (writer == nullptr || (writer->Sort && !writer->Committed)) return 0;
  return writer->Added - writer->Written;
}

const char* gridlex_writer_cause(const gridlex_writer* writer) {
  return writer == nullptr ? "" : writer->Files.Cause.c_str();
}

void gridlex_abort(gridlex_writer* writer) {
  if (writer == nullptr) return;
  if (!writer->InMemory && writer->Files.Files != nullptr && !writer->Committed) {
    // The temporary file goes; the old file stays as it was.
    if (writer->Handle > 0) DosClose(writer->Files.Dos, writer->Handle);
    DosCommit(writer->Files.Dos, false);
  }
  delete writer;
}
