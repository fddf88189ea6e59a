// Unpacking arbitrary bytes, the whole program over a file: the first byte of the input gives
// the word length, the second the letter filter, the rest is the GRIDLEX file. The words
// written, the counter and the completion line must be those of a small model of the reader's
// rules: bytes above 32 are data and bytes of 32 or less separate; a record ends at a
// separator or at its word-length-th data byte; a record still open at the end is dropped;
// a word is the previous one's first (length - data) bytes and the data, upper-cased. The
// same holds with the work spread over three workers in chunks of a few bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "fuzz/fuzz_support.h"
#include "host/command_tail.h"
#include "host/host_video.h"
#include "testing/memory_files.h"
#include "wordlist/conversion_machine.h"

namespace {

unsigned char Upper(unsigned char c) {
  static const std::string small = "\x91\x87\x82\x86\x84\x94\x81\xA4";
  static const std::string capital = "\x92\x80\x90\x8F\x8E\x99\x9A\xA5";
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  const size_t at = small.find(static_cast<char>(c));
  return at == std::string::npos ? c : static_cast<unsigned char>(capital[at]);
}

struct Unpacked {
  std::string Words;
  int64_t Cycles = 0;
};

Unpacked ModelUnpack(const std::string& file, size_t wordLength, char filter) {
  Unpacked out;
  std::string previous;
  std::string record;
  auto emit = [&] {
    const size_t kept = wordLength > record.size() ? wordLength - record.size() : 0;
    std::string word = previous.substr(0, std::min(kept, previous.size())) + record;
    for (char& c : word) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    previous = word;
    if (filter == 0 || word[0] == filter) out.Words += word + "\r\n";
    record.clear();
  };
  for (const char c : file) {
    if (static_cast<unsigned char>(c) > 32) {
      record += c;
      if (record.size() == wordLength) {
        ++out.Cycles;
        emit();
      }
    } else {
      ++out.Cycles;
      if (!record.empty()) emit();
    }
  }
  ++out.Cycles;  // the last cycle meets the end of the file
  return out;
}

constexpr char Filters[] = {0, 'A', 'B', 'Z', '\x8E'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t wordLength = 1 + data[0] % 40;
  const char filter = Filters[data[1] % std::size(Filters)];
  const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string input = "in" + std::to_string(wordLength);
  std::vector<std::string> arguments = {input, "out.txt", "/"};
  if (filter == '\x8E') {
    arguments.back() = "/\xC3\xA4";  // ä in UTF-8, which arrives as code 132 and is upper-cased
  } else if (filter != 0) {
    arguments.back() += static_cast<char>(filter + 32);
  }
  const CommandLine line = BuildCommandTail(arguments);
  const Unpacked expected = ModelUnpack(file, wordLength, filter);

  for (const size_t workers : {size_t{1}, size_t{3}}) {
    int exitCode = -1;
    std::string counter;
    std::string completion;
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put(input, file);
    {
      MemoryFiles host(disk);
      ConversionMachine machine(host);
      machine.Record.Workers = workers;
      machine.Record.ChunkBytes = 1 + size % 23;
      exitCode = MainSequence(machine.Record, line.Tail);
      counter = RowCharacters(machine.Screen, 12);
      completion = RowCharacters(machine.Screen, 15);
    }
    const std::string words = disk->Get("out.txt").value_or("");

    Check(exitCode == 0);
    Check(completion == "GRIDLEX to ASCII conversion complete...");
    Check(counter == "[" + std::to_string(expected.Cycles) + "]");
    Check(words == expected.Words);
  }
  return 0;
}
