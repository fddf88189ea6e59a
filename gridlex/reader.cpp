// Reading a GRIDLEX file: the unpacking pass's record decoder over blocks read through the DOS
// layer, or over bytes in memory, its lines handed to the caller a word or a batch at a time.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "gridlex/gridlex.h"
#include "gridlex/library_files.h"
#include "textutil/cp437.h"
#include "textutil/cp437_text.h"
#include "textutil/word_query.h"
#include "wordlist/conversion_request.h"
#include "wordlist/record_decoder.h"

struct gridlex_reader {
  LibraryFiles Files;
  int16_t Handle = 0;
  int64_t Length = 0;  // of the file
  int64_t Position = 0;
  bool InMemory = false;
  RecordDecoder Decoder;
  std::string Block;
  std::string_view Rest;  // read and not yet decoded
  // The decoder's lines, each ended by a line feed, handed out where the decoder gathered
  // them: it gathers again only once all have been.
  std::string_view Lines;
  size_t LinesAt = 0;
  bool Ended = false;
};

namespace {

// The request a reader decodes by; "" or the error of an option.
gridlex_error RequestOf(const gridlex_read_options* options, size_t length, ConversionRequest& request) {
  request.WordLength = static_cast<int16_t>(length);
  request.Options.Lf = true;
  if (options == nullptr) return GRIDLEX_OK;
  request.Options.Utf8 = options->utf8 != 0;
  if (options->filter != nullptr) {
    std::string letter;
    if (!Utf8ToCp437(options->filter, letter)) letter = options->filter;
    if (letter.size() != 1) return GRIDLEX_ERROR_ARGUMENT;
    request.LetterFilter = UpperIntl(letter);
  }
  WordQuery query;
  if (options->match != nullptr) {
    if (!ReadMatchPattern(options->match, query).empty()) return GRIDLEX_ERROR_QUERY;
    request.Options.Match = options->match;
  }
  if (options->anagram != nullptr) {
    if (!ReadAnagramLetters(options->anagram, query).empty()) return GRIDLEX_ERROR_QUERY;
    request.Options.Anagram = options->anagram;
  }
  return GRIDLEX_OK;
}

// path is null for bytes in memory.
gridlex_error Start(gridlex_reader& reader, const gridlex_read_options* options, const char* path) {
  size_t length = 0;
  if (const gridlex_error error = ChooseWordLength(options != nullptr ? options->length : 0, path, length);
      error != GRIDLEX_OK) {
    return error;
  }
  ConversionRequest request;
  if (const gridlex_error error = RequestOf(options, length, request); error != GRIDLEX_OK) return error;
  reader.Decoder = StartRecordDecoder(request);
  // The words are taken from the decoder's lines at once: the skipping of failing words
  // never needs the word rebuilt last.
  reader.Decoder.SkipFailing = reader.Decoder.Querying;
  return GRIDLEX_OK;
}

// Decodes until lines wait, or the file has ended. False when a read failed.
bool Decode(gridlex_reader& reader) {
  RecordDecoder& decoder = reader.Decoder;
  while (reader.LinesAt == reader.Lines.size() && !reader.Ended) {
    reader.Lines = {};
    reader.LinesAt = 0;
    if (reader.Rest.empty()) {
      if (reader.InMemory || reader.Position == reader.Length) {
        reader.Ended = true;
        break;
      }
      reader.Block.resize(static_cast<size_t>(std::min(ReadBlockSize, reader.Length - reader.Position)));
      DosReadBytes(reader.Files.Dos, reader.Handle, reader.Block);
      if (DosFailed(reader.Files.Dos)) return false;
      reader.Position += static_cast<int64_t>(reader.Block.size());
      reader.Rest = reader.Block;
    }
    reader.Rest.remove_prefix(DecodeRecords(decoder, reader.Rest));
    reader.Lines = std::string_view(decoder.Output.data(), decoder.State.Gathered);
    decoder.State.Gathered = 0;
  }
  return true;
}

gridlex_error Opened(gridlex_reader* reader, gridlex_reader** out, gridlex_error error) {
  if (error != GRIDLEX_OK) {
    gridlex_close(reader);
    return error;
  }
  *out = reader;
  return GRIDLEX_OK;
}

}  // namespace

gridlex_error gridlex_open_file(const char* path, const gridlex_read_options* options, gridlex_reader** out) {
  if (path == nullptr || out == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *out = nullptr;
  auto* reader = new (std::nothrow) gridlex_reader;
  if (reader == nullptr) return GRIDLEX_ERROR_MEMORY;
  try {
    if (const gridlex_error error = Start(*reader, options, path); error != GRIDLEX_OK) {
      return Opened(reader, out, error);
    }
    OpenLibraryFiles(reader->Files, path);
    DosLibrary& dos = reader->Files.Dos;
    DosOpen(dos, reader->Files.Name, reader->Handle, DosAccess::ReadOnly);
    if (DosFailed(dos)) {
      reader->Handle = 0;
      const gridlex_error error = FailWithCause(reader->Files, GRIDLEX_ERROR_OPEN);
      *out = reader;  // for its cause
      return error;
    }
    reader->Length = DosLength(dos, reader->Handle);
    if (DosFailed(dos)) {
      const gridlex_error error = FailWithCause(reader->Files, GRIDLEX_ERROR_READ);
      *out = reader;
      return error;
    }
    return Opened(reader, out, GRIDLEX_OK);
  } catch (const std::bad_alloc&) {
    return Opened(reader, out, GRIDLEX_ERROR_MEMORY);
  }
}

gridlex_error gridlex_open_memory(const void* bytes, size_t size, const gridlex_read_options* options,
                                  gridlex_reader** out) {
  if ((bytes == nullptr && size != 0) || out == nullptr || options == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *out = nullptr;
  auto* reader = new (std::nothrow) gridlex_reader;
  if (reader == nullptr) return GRIDLEX_ERROR_MEMORY;
  try {
    reader->InMemory = true;
    reader->Rest = std::string_view(static_cast<const char*>(bytes), size);
    return Opened(reader, out, Start(*reader, options, nullptr));
  } catch (const std::bad_alloc&) {
    return Opened(reader, out, GRIDLEX_ERROR_MEMORY);
  }
}

gridlex_error gridlex_next(gridlex_reader* reader, const char** word, size_t* size) {
  if (reader == nullptr || word == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *word = nullptr;
  if (size != nullptr) *size = 0;
  try {
    if (!Decode(*reader)) return FailWithCause(reader->Files, GRIDLEX_ERROR_READ);
    if (reader->LinesAt == reader->Lines.size()) return GRIDLEX_OK;
    // The word ends where its line feed was, in the decoder's own output.
    const size_t end = reader->Lines.find('\n', reader->LinesAt);
    reader->Decoder.Output[end] = '\0';
    *word = reader->Decoder.Output.data() + reader->LinesAt;
    if (size != nullptr) *size = end - reader->LinesAt;
    reader->LinesAt = end + 1;
  } catch (const std::bad_alloc&) {
    return GRIDLEX_ERROR_MEMORY;
  }
  return GRIDLEX_OK;
}

gridlex_error gridlex_next_batch(gridlex_reader* reader, char* buffer, size_t room, size_t* used, size_t* words) {
  if (reader == nullptr || buffer == nullptr || used == nullptr || words == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  *used = 0;
  *words = 0;
  try {
    for (;;) {
      if (!Decode(*reader)) return FailWithCause(reader->Files, GRIDLEX_ERROR_READ);
      if (reader->LinesAt == reader->Lines.size()) return GRIDLEX_OK;
      // Whole lines only, as many as fit.
      const std::string_view lines = reader->Lines.substr(reader->LinesAt);
      size_t take = std::min(lines.size(), room - *used);
      while (take > 0 && lines[take - 1] != '\n') --take;
      if (take == 0) return *used == 0 ? GRIDLEX_ERROR_ARGUMENT : GRIDLEX_OK;
      std::memcpy(buffer + *used, lines.data(), take);
      *used += take;
      *words += static_cast<size_t>(std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(take), '\n'));
      reader->LinesAt += take;
      if (reader->LinesAt != reader->Lines.size()) return GRIDLEX_OK;
    }
  } catch (const std::bad_alloc&) {
    return GRIDLEX_ERROR_MEMORY;
  }
}

int gridlex_reader_length(const gridlex_reader* reader) { return reader == nullptr ? 0 : reader->Decoder.WordLength; }

const char* gridlex_reader_cause(const gridlex_reader* reader) {
  return reader == nullptr ? "" : reader->Files.Cause.c_str();
}

void gridlex_close(gridlex_reader* reader) {
  if (reader == nullptr) return;
  if (reader->Handle > 0) DosClose(reader->Files.Dos, reader->Handle);
  delete reader;
}
