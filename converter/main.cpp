// lexpak: converts a plain word list into a GRIDLEX word file and back.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "converter/diagnostics.h"
#include "converter/main_sequence.h"
#include "converter/parse_command_line.h"
#include "converter/word_set.h"
#include "host/command_tail.h"
#include "host/default_host.h"
#include "host/host_options.h"
#include "host/program_entry.h"
#include "host/terminal.h"
#include "host/usable_cores.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"

namespace {

// A refused command line opens nothing and paints nothing: one line on standard error.
int Refuse(std::string_view name, std::string_view why) {
  std::fputs(RefusalLine(name, why).c_str(), stderr);
  return BadFileSpec;
}

// Where the screen goes: standard output, unless the converted bytes go there; then standard
// error, so that standard output holds those bytes and nothing else.
ScreenStream ScreenFor(HostFiles& files, const CommandRequest& request) {
  return request.ConvertMode != ConvertDirection::Usage && !request.OutputName.empty() &&
                 IsStandardOutputName(files, request.OutputName)
             ? ScreenStream::StandardError
             : ScreenStream::StandardOutput;
}

// The stem as typed, for the refusal of a stem that cannot name a set.
std::string TypedStem(const CommandLine& line, const std::string& stem) {
  std::string typed = stem.empty() ? std::string("--lengths") : stem;
  for (const TypedWord& word : line.Words) {
    if (!stem.empty() && UpperIntl(word.Dos) == stem) typed = word.Host;
  }
  return typed;
}

int RunProgram(const std::vector<std::string>& words) {
  const HostArguments arguments = ReadHostOptions(words);
  if (arguments.Refusal.Refused()) return Refuse(arguments.Refusal.Argument, arguments.Refusal.Why);
  if (arguments.Options.Help || arguments.Options.Version) {
    std::fputs((arguments.Options.Help ? HelpText() : VersionLine()).c_str(), stdout);
    return 0;
  }
  CommandLine line = BuildCommandTail(arguments.Names);
  const CommandRequest request = ReadCommandRequest(line.Tail);
  const OptionRefusal refusal = RefuseForDirection(arguments.Options, request.ConvertMode == ConvertDirection::Unpack);
  if (refusal.Refused()) return Refuse(refusal.Argument, refusal.Why);
  if (!arguments.Options.Lengths.empty() && request.ConvertMode != ConvertDirection::Usage) {
    // The set's stem is the GRIDLEX name: the output when packing, the input when unpacking.
    const std::string& stem = request.ConvertMode == ConvertDirection::Unpack ? request.InputName : request.OutputName;
    if (const std::string why = StemRefusal(stem); !why.empty()) return Refuse(TypedStem(line, stem), why);
    AddMemberWords(line.Words, stem, arguments.Options.Lengths);
  }

  // The lists beside the first are found by their own spelling, as the names of the line are.
  for (const std::vector<std::string>* lists : {&arguments.Options.Added, &arguments.Options.Excluded}) {
    for (const std::string& name : *lists) line.Words.push_back(TypedNameWord(name));
  }
  const std::unique_ptr<HostFiles> files = MakeHostFiles(line.Words);
  // An output that is a terminal: a GRIDLEX file is binary and is refused there, and a list is
  // shown alone, with no screen to mix into its words.
  const bool converting = request.ConvertMode != ConvertDirection::Usage;
  const bool toTerminal = converting && !request.OutputName.empty() && files->IsTerminal(request.OutputName).Value != 0;
  if (toTerminal && request.ConvertMode == ConvertDirection::Pack) {
    return Refuse(TypedName(line.Words, request.OutputName, true),
                  "a GRIDLEX file is binary and is not written to a terminal (name a file, or a pipe)");
  }
  ConversionMachine machine(*files);
  machine.Record.Options = arguments.Options;
  if (toTerminal) machine.Record.Options.Utf8 = UnpackedWordsInUtf8(arguments.Options.Utf8);
  machine.Record.Workers = UsableCores();
  // The usage screen is shown whatever --quiet says: it was asked for.
  const bool screen = !converting || (!arguments.Options.Quiet && !toTerminal);
  const ScreenStream screenStream = ScreenFor(*files, request);
  if (screen) {
    BeginPresentingOn(machine.Screen, screenStream);
    if (converting && request.InputName == "-") HoldWhileTyping(machine.Screen);
  }
  const int exitCode = MainSequence(machine.Record, request);
  if (screen) EndPresenting(machine.Screen);
  // Below the screen, once it has ended: what went wrong, then what may not be
  // what was meant.
  std::fputs(FailureLine(machine.Record, line.Words).c_str(), stderr);
  std::fputs(WarningLines(machine.Record, line.Words, IgnoredWords(line.Tail)).c_str(), stderr);
  if (screen && screenStream == ScreenStream::StandardOutput && machine.Screen.Presenter.EndNotWritten) {
    std::fputs(ScreenNotWrittenLine(machine.Screen.Presenter.EndWriteCause).c_str(), stderr);
  }
  if (arguments.Options.Report) std::fputs(ReportLines(machine.Record, line.Words).c_str(), stderr);
  return exitCode;
}

}  // namespace

// The last net: what no step caught ends here with a number and a line, not by std::terminate.
// The conversion has been unwound by then: its temporary files removed, its old outputs kept.
int ProgramMain(const std::vector<std::string>& words) {
  try {
    return RunProgram(words);
  } catch (const std::bad_alloc&) {
    std::fputs(UncaughtLine(CauseText(HostCause::OutOfMemory)).c_str(), stderr);
  } catch (const std::exception& thrown) {
    std::fputs(UncaughtLine(thrown.what()).c_str(), stderr);
  }
  return 127;
}
