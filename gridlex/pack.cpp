// Packing a list as lexpak packs it: the program's main sequence on a machine of the library's
// own (the platform's files, a screen store that is never shown), its report taken as a record
// and its warnings and failure as the texts lexpak prints.
#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "converter/diagnostics.h"
#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "dos/dos_error.h"
#include "gridlex/gridlex.h"
#include "host/command_tail.h"
#include "host/default_host.h"
#include "host/host_options.h"
#include "host/usable_cores.h"
#include "textutil/cp437_text.h"
#include "textutil/letters.h"
#include "wordlist/conversion_machine.h"

namespace {

// The report and the texts it points into, freed together.
struct HeldReport : gridlex_report {
  // Labels and Names run parallel to Classes and Outputs, index for index. The pointers into these
  // strings are set once the vectors have stopped growing, because growth can move a string's
  // characters.
  std::vector<std::string> Labels;
  std::vector<gridlex_report_class> Classes;
  std::vector<std::string> Names;
  std::vector<gridlex_report_output> Outputs;
  std::vector<std::string> Warnings;
  std::vector<const char*> WarningTexts;
  std::string Failure;
};

// The lines of text, each without prefix and its line feed.
std::vector<std::string> LinesWithout(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Only a prefix at the very start is cut; a line without it is kept whole.
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    lines.push_back(line);
  }
  return lines;
}

// The library's code for a failure of the run, by the DOS number and the file it names.
gridlex_error CodeOf(const Conversion& conversion) {
  // The order of the tests decides: a bad name and lack of memory are settled before it matters
  // which file was in use.
  const int16_t number = conversion.ErrorNumber;
  if (number == BadFileSpec) return GRIDLEX_ERROR_ARGUMENT;
  if (conversion.FailureCause == HostCause::OutOfMemory) return GRIDLEX_ERROR_MEMORY;
  if (number == 83) return GRIDLEX_ERROR_READ;  // a line too long
  // The file counts as input when it is the main list or one of the further lists. A failure on
  // another file is a write error, and one on an input is an open error only for the numbers in
  // the table, else a read error.
  bool input = conversion.CurrentFileName == conversion.InputName;
  for (const ListFile& list : conversion.Lists) input = input || conversion.CurrentFileName == list.Name;
  if (!input) return GRIDLEX_ERROR_WRITE;
  const int16_t opening[] = {FileNotFoundNumber, 64, 68, 75, 76, 77, 85, 86};
  return std::find(std::begin(opening), std::end(opening), number) != std::end(opening) ? GRIDLEX_ERROR_OPEN
                                                                                        : GRIDLEX_ERROR_READ;
}

// The host's options for the library's, and the names of the files they bring.
gridlex_error OptionsOf(const gridlex_pack_options* options, HostOptions& host, std::vector<TypedWord>& words) {
  if (options == nullptr) return GRIDLEX_OK;
  if (options->length < 0 || options->length > 32767) return GRIDLEX_ERROR_ARGUMENT;
  host.Length = static_cast<int16_t>(options->length);
  if (options->length_count != 0) {
    // One length and a set of lengths exclude each other.
    if (options->lengths == nullptr || options->length != 0) return GRIDLEX_ERROR_ARGUMENT;
    std::vector<int16_t> lengths;
    for (size_t i = 0; i < options->length_count; ++i) {
      // Checked before the cast to 16 bits, which would turn 70000 into 4464 and let it pass.
      if (options->lengths[i] < 1 || options->lengths[i] > 32767) return GRIDLEX_ERROR_ARGUMENT;
      lengths.push_back(static_cast<int16_t>(options->lengths[i]));
    }
    // Sorted first because unique drops only equal neighbours: 7, 5, 7 becomes 5, 7. The limit
    // below therefore counts distinct lengths.
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    if (lengths.size() > MostSetLengths) return GRIDLEX_ERROR_ARGUMENT;
    host.Lengths = lengths;
  }
  const auto lists = [&](const char* const* names, size_t count, std::vector<std::string>& into, size_t most) {
    // A null array is accepted as long as its count is 0.
    if (count > most || (count != 0 && names == nullptr)) return false;
    for (size_t i = 0; i < count; ++i) {
      if (names[i] == nullptr || *names[i] == '\0') return false;
      into.emplace_back(names[i]);
      // Appended behind the list and the output, which Pack reads as words 0 and 1.
      words.push_back(TypedNameWord(names[i]));
    }
    return true;
  };
  if (!lists(options->add, options->add_count, host.Added, MostAddedLists) ||
      !lists(options->exclude, options->exclude_count, host.Excluded, MostExcludedLists)) {
    return GRIDLEX_ERROR_ARGUMENT;
  }
  // Null leaves the option off, an empty text turns it on without a language, and other text must
  // name a language that ReadGridLanguage knows.
  if (options->letters != nullptr) {
    host.Letters = true;
    GridLanguage language = GridLanguage::None;
    if (*options->letters != '\0' && !ReadGridLanguage(options->letters, language)) return GRIDLEX_ERROR_ARGUMENT;
    host.LettersLanguage = options->letters;
  }
  host.Phrases = options->phrases != 0;
  host.Sort = options->sort != 0;
  // A flag of its own tells a score of 0 from no score given.
  if (options->has_min_score != 0) host.MinScore = options->min_score;
  if (options->has_default_score != 0) host.DefaultScore = options->default_score;
  return GRIDLEX_OK;
}

gridlex_error Pack(const char* list, const char* output, const gridlex_pack_options* options, HeldReport& held) {
  HostOptions host;
  std::vector<TypedWord> words = {TypedNameWord(list), TypedNameWord(output)};
  if (const gridlex_error error = OptionsOf(options, host, words); error != GRIDLEX_OK) return error;
  CommandRequest request;
  request.ConvertMode = ConvertDirection::Pack;
  request.InputName = UpperIntl(words[0].Dos);
  request.OutputName = UpperIntl(words[1].Dos);
  // With several lengths each output has its own name, made from the output name as a stem. Those
  // names have to be in words before the host files are made from it.
  if (!host.Lengths.empty() && StemRefusal(request.OutputName).empty()) {
    AddMemberWords(words, request.OutputName, host.Lengths);
  }
  // Declared before the machine, which works on these files, so that they are destroyed after it.
  const std::unique_ptr<HostFiles> files = MakeHostFiles(words);
  ConversionMachine machine(*files);
  Conversion& conversion = machine.Record;
  conversion.Options = host;
  conversion.Workers = UsableCores();
  MainSequence(conversion, request);

  // Gathered before the failure is looked at, so a failed run reports its warnings too.
  for (const std::string& warning : LinesWithout(WarningLines(conversion, words, {}), "lexpak: warning: ")) {
    held.Warnings.push_back(warning);
  }
  if (conversion.ErrorNumber != 0) {
    const std::vector<std::string> failure = LinesWithout(FailureLine(conversion, words), "lexpak: ");
    // Several lines become one text, joined by "; ". Classes and outputs stay empty on this path.
    for (const std::string& line : failure) held.Failure += (held.Failure.empty() ? "" : "; ") + line;
    return CodeOf(conversion);
  }
  const PackReport report = PackReportOf(conversion, words);
  for (const auto& [label, lines] : report.Classes) {
    held.Labels.push_back(label);
    // The label stays null here; gridlex_pack fills it in when Labels is complete.
    held.Classes.push_back({nullptr, lines});
  }
  for (const PackReport::Output& out : report.Outputs) {
    held.Names.push_back(out.Name);
    held.Outputs.push_back({nullptr, out.Counted.Kept, out.Counted.Bytes});
  }
  return GRIDLEX_OK;
}

}  // namespace

gridlex_error gridlex_pack(const char* list, const char* output, const gridlex_pack_options* options,
                           gridlex_report** report) {
  // Cleared first, so that the early returns leave the caller null and not an old pointer.
  if (report != nullptr) *report = nullptr;
  if (list == nullptr || output == nullptr) return GRIDLEX_ERROR_ARGUMENT;
  auto* held = new (std::nothrow) HeldReport;
  if (held == nullptr) return GRIDLEX_ERROR_MEMORY;
  gridlex_error error = GRIDLEX_OK;
  // Callers may be C programs, so running out of memory is turned into a code here and does not
  // leave as an exception.
  try {
    error = Pack(list, output, options, *held);
    // The texts are in place: point at them.
    for (size_t i = 0; i < held->Classes.size(); ++i) held->Classes[i].label = held->Labels[i].c_str();
    for (size_t i = 0; i < held->Outputs.size(); ++i) held->Outputs[i].name = held->Names[i].c_str();
    for (const std::string& warning : held->Warnings) held->WarningTexts.push_back(warning.c_str());
  } catch (const std::bad_alloc&) {
    error = GRIDLEX_ERROR_MEMORY;
  }
  gridlex_report& out = *held;
  out.classes = held->Classes.data();
  out.class_count = held->Classes.size();
  out.outputs = held->Outputs.data();
  out.output_count = held->Outputs.size();
  out.warnings = held->WarningTexts.data();
  out.warning_count = held->WarningTexts.size();
  // Points to an empty text, not null, when no failure was noted, as with options refused before
  // the run.
  out.failure = held->Failure.c_str();
  // The report goes to the caller on failure as well, and the caller then owns it.
  if (report != nullptr) {
    *report = held;
  } else {
    delete held;
  }
  return error;
}

// Null is allowed, since deleting null does nothing. The cast is needed so that the vectors and
// strings of the full record are destroyed with it.
void gridlex_free_report(gridlex_report* report) {
  // The caller's report is the record that holds its texts.
  delete static_cast<HeldReport*>(report);
}
