// Packing arbitrary bytes, the whole program over a file, two ways: straight on the host,
// whose read-ahead window the packing pass takes whole lines from (with a small buffer, so
// that lines fall on and across its edges), and through a pass-through double that offers no
// window, so that every line is asked of the host. The first byte of the input gives the word
// length, whether scores count and which of --letters, --sort and --default-score are given,
// the second the host's buffer size; the rest is the list.
// A third run takes the lines from the window on three workers, in chunks of a few bytes (the
// window's bytes shared by the host, or copied). A run that succeeds is then packed once more as
// a set of its length and two others, whose members must be the files their one-file runs write.
// All runs must end with the same exit code, the same screen and the same GRIDLEX bytes, and
// a run that succeeds must write what the line rules give for each line read one by one: the
// shortcuts the pass takes for plain lines may never change a word.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "dos/line_cut.h"
#include "fuzz/fuzz_support.h"
#include "host/command_tail.h"
#include "host/host_video.h"
#include "testing/faulty_files.h"
#include "testing/memory_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/line_word.h"

namespace {

struct Run {
  int ExitCode = -1;
  std::vector<std::string> Rows;
  std::string Written;
};

// Packs list into output (a set's stem when options name lengths); Written holds the file of
// each name in names, one after another, each ended by a line end of its own.
Run Pack(const std::string& list, const std::string& output, const std::vector<std::string>& names, size_t bufferSize,
         bool throughDouble, const HostOptions& options, size_t workers = 1, size_t chunkBytes = 1,
         bool shared = true) {
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("list", list);
  CommandLine line = BuildCommandTail({"list", output});
  if (!options.Lengths.empty()) AddMemberWords(line.Words, UpperIntl(output), options.Lengths);
  Run run;
  {
    MemoryFiles host(disk, bufferSize);
    host.SharesReadAhead = shared;
    FaultyFiles passThrough(host);
    passThrough.HideReadAhead();  // every line through the line reader
    ConversionMachine machine(throughDouble ? static_cast<HostFiles&>(passThrough) : host);
    machine.Record.Options = options;
    machine.Record.Workers = workers;
    machine.Record.ChunkBytes = chunkBytes;
    run.ExitCode = MainSequence(machine.Record, line.Tail);
    for (int16_t row = 1; row <= HostVideo::Rows; ++row) run.Rows.push_back(RowCharacters(machine.Screen, row));
  }
  for (const std::string& name : names) run.Written += disk->Get(name).value_or("<none>") + "\n";
  return run;
}

// The GRIDLEX bytes of list by the rules alone, a line at a time, as the line reader cuts them.
std::string PackByRules(std::string_view list, size_t wordLength, const HostOptions& options) {
  WordRules rules = RulesFor(options);
  std::vector<std::string> kept;
  while (!list.empty()) {
    LineCut cut;
    if (!CutWholeLine(list, list.size() + 1, cut)) {
      cut.Line = list;
      DropEndOfFileMark(cut.Line);
      cut.Length = list.size();
    }
    list.remove_prefix(cut.Length);
    const std::string_view word = KeptWord(rules, cut.Line);
    if (word.size() == wordLength) kept.push_back(UpperIntl(std::string(word)));
  }
  if (options.Sort) {
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  }
  std::string written;
  std::string previous(wordLength, ' ');
  for (const std::string& word : kept) {
    const std::string data = EncodeWord(word, previous, static_cast<int16_t>(wordLength));
    if (data.empty()) continue;
    written += data;
    previous = word;
  }
  return written + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t wordLength = 1 + data[0] % 12;
  HostOptions options;
  if (data[0] / 12 % 3 != 0) options.MinScore = data[0] / 12 % 3 == 1 ? 0 : 50;
  options.Letters = (data[0] / 36 & 1) != 0;
  options.Sort = (data[0] / 36 & 2) != 0;
  if ((data[0] / 36 & 4) != 0) options.DefaultScore = 40;
  const size_t bufferSize = 1 + data[1] % 96;
  // The GRIDLEX name's digits give the word length.
  const std::string output = "out" + std::to_string(wordLength);
  const std::string list(reinterpret_cast<const char*>(data) + 2, size - 2);
  const Run window = Pack(list, output, {output}, bufferSize, false, options);
  const Run asked = Pack(list, output, {output}, bufferSize, true, options);
  const Run spread =
      Pack(list, output, {output}, bufferSize, false, options, 3, 1 + data[1] / 96 * 16, data[1] % 2 == 0);
  Check(window.ExitCode == asked.ExitCode);
  Check(window.Rows == asked.Rows);
  Check(window.Written == asked.Written);
  Check(spread.ExitCode == window.ExitCode);
  Check(spread.Rows == window.Rows);
  Check(spread.Written == window.Written);
  if (window.ExitCode != 0) return 0;
  Check(window.Written == PackByRules(list, wordLength, options) + "\n");

  // A set of this length and two more from one read: each member the bytes of its one-file run,
  // on one thread and spread.
  HostOptions setOptions = options;
  const auto length = static_cast<int16_t>(wordLength);
  setOptions.Lengths = {static_cast<int16_t>(length > 1 ? length - 1 : 13), length, static_cast<int16_t>(length + 2)};
  std::sort(setOptions.Lengths.begin(), setOptions.Lengths.end());
  std::vector<std::string> members;
  std::string oneFileRuns;
  for (const int16_t memberLength : setOptions.Lengths) {
    members.push_back("set" + std::to_string(memberLength));
    const std::string alone = "out" + std::to_string(memberLength);
    const Run one = Pack(list, alone, {alone}, bufferSize, false, options);
    Check(one.ExitCode == 0);
    oneFileRuns += one.Written;
  }
  const Run set = Pack(list, "set", members, bufferSize, false, setOptions);
  Check(set.ExitCode == 0);
  Check(set.Written == oneFileRuns);
  // And over three workers, in chunks of a byte or of 17.
  const Run spreadSet =
      Pack(list, "set", members, bufferSize, false, setOptions, 3, 1 + data[1] / 96 * 16, data[1] % 2 == 0);
  Check(spreadSet.ExitCode == 0);
  Check(spreadSet.Rows == set.Rows);
  Check(spreadSet.Written == oneFileRuns);
  return 0;
}
