// The gridlex Python module's extension: the C library's reading and writing, words as str,
// taken from and given to the library in batches.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gridlex/gridlex.h"

namespace py = pybind11;

namespace {

// A failed call of the library, raised as gridlex.Error with its code and the host's cause.
struct Failure : std::exception {
  // The translator hands Code and Cause to Python as attributes of their own, so they are kept
  // apart from the message as well as in it.
  gridlex_error Code;
  std::string Cause;
  std::string Text;
  // A subject "a.lst" with the cause "disk full" reads "a.lst: ", the library's text for the code,
  // then " (disk full)"; without a cause the brackets are left off.
  Failure(gridlex_error code, std::string cause, const std::string& subject)
      : Code(code), Cause(std::move(cause)), Text(subject + ": " + gridlex_error_text(code)) {
    // Looks at the member, since the parameter of nearly the same name has been moved from by now.
    if (!Cause.empty()) Text += " (" + Cause + ")";
  }
  // The pointer leads into Text, which is why the message is put together once and kept: it stays
  // valid as long as the exception does.
  const char* what() const noexcept override { return Text.c_str(); }
};

// The words of a file, a batch at a time.
class Reader {
 public:
  Reader(const std::string& path, std::optional<int> length, std::optional<std::string> filter,
         std::optional<std::string> match, std::optional<std::string> anagram)
      : Path(path), Filter(std::move(filter)), Match(std::move(match)), Anagram(std::move(anagram)) {
    // The pointers are taken from the members, as the parameters have been moved from. An option
    // that is None goes as null, and a length of None goes as 0.
    gridlex_read_options options{length.value_or(0), Filter ? Filter->c_str() : nullptr,
                                 Match ? Match->c_str() : nullptr, Anagram ? Anagram->c_str() : nullptr, 1};
    gridlex_reader* reader = nullptr;
    const gridlex_error error = gridlex_open_file(path.c_str(), &options, &reader);
    // Taken over before the error is looked at: a failed open may still give a reader, which holds
    // the cause. The exception copies that text, and Handle then closes the reader although the
    // constructor did not finish.
    Handle.reset(reader);
    if (error != GRIDLEX_OK) throw Failure(error, reader != nullptr ? gridlex_reader_cause(reader) : "", path);
    // 1 << 20 is 1,048,576 bytes, set aside once and filled again by each NextBatch.
    Batch.resize(1 << 20);
  }

  // The next words, UTF-8, each ended by a line feed; empty at the end.
  py::bytes NextBatch() {
    size_t used = 0;
    size_t count = 0;
    // used is the number of bytes filled in and sets the size of the result; count is asked for by
    // the call but not needed here.
    const gridlex_error error = gridlex_next_batch(Handle.get(), Batch.data(), Batch.size(), &used, &count);
    if (error != GRIDLEX_OK) throw Failure(error, gridlex_reader_cause(Handle.get()), Path);
    // py::bytes copies the bytes, so the next call may overwrite Batch while Python still holds
    // this one.
    return py::bytes(Batch.data(), used);
  }

 private:
  struct Close {
    void operator()(gridlex_reader* reader) const { gridlex_close(reader); }
  };

  std::string Path;
  std::optional<std::string> Filter, Match, Anagram;  // kept while the reader reads by them
  // Declared after the strings, so destroyed before them: the reader is closed while the texts its
  // options point to still exist.
  std::unique_ptr<gridlex_reader, Close> Handle;
  std::vector<char> Batch;
};

// Writes the words to a new file and returns how many the library counts as written. Nothing is
// committed until the iterable has run out, so an exception from it, from a cast or from the
// library leaves by way of gridlex_abort.
size_t Write(const std::string& path, const py::iterable& words, std::optional<int> length, bool sort) {
  gridlex_write_options options{length.value_or(0), sort ? 1 : 0, 1};
  gridlex_writer* writer = nullptr;
  const gridlex_error created = gridlex_create_file(path.c_str(), &options, &writer);
  // The deleter runs on every way out that has a writer, after a successful commit too, so
  // gridlex_abort must accept a committed writer.
  std::unique_ptr<gridlex_writer, void (*)(gridlex_writer*)> handle(writer, gridlex_abort);
  if (created != GRIDLEX_OK) throw Failure(created, writer != nullptr ? gridlex_writer_cause(writer) : "", path);
  for (const py::handle word : words) {
    // A str comes out as UTF-8; a value that pybind11 cannot turn into a string throws here and
    // ends the write uncommitted.
    const std::string bytes = word.cast<std::string>();
    const gridlex_error error = gridlex_add(writer, bytes.data(), bytes.size());
    // The refused word is put into the subject, so that the message tells which one of the
    // iterable it was.
    if (error != GRIDLEX_OK) throw Failure(error, "", path + ": " + bytes);
  }
  if (const gridlex_error error = gridlex_commit(writer); error != GRIDLEX_OK) {
    throw Failure(error, gridlex_writer_cause(writer), path);
  }
  // The count is fetched before handle's deleter runs, while the writer still exists.
  return gridlex_written(writer);
}

// Turns the Python arguments into the C options, which hold bare pointers: set, added, excluded,
// language and the strings of add and exclude must all stay unchanged until gridlex_pack has
// returned.
py::dict Pack(const std::string& list, const std::string& output, const std::optional<py::iterable>& lengths,
              const std::vector<std::string>& add, const std::vector<std::string>& exclude, const py::object& letters,
              bool phrases, bool sort, std::optional<long> minScore, std::optional<long> defaultScore,
              std::optional<int> length) {
  std::vector<int> set;
  if (lengths) {
    for (const py::handle n : *lengths) set.push_back(n.cast<int>());
  }
  std::vector<const char*> added;
  for (const std::string& name : add) added.push_back(name.c_str());
  std::vector<const char*> excluded;
  for (const std::string& name : exclude) excluded.push_back(name.c_str());
  // letters=True is --letters, a string its language.
  std::string language;
  // None and False leave the option null, True passes a pointer to the empty language, and a str
  // such as "de" passes its own text. So the library can tell no letters from letters without a
  // language.
  bool withLetters = false;
  if (py::isinstance<py::str>(letters)) {
    language = letters.cast<std::string>();
    withLetters = true;
  } else if (!letters.is_none()) {
    withLetters = letters.cast<bool>();
  }
  gridlex_pack_options options{};
  options.length = length.value_or(0);
  options.lengths = set.data();
  options.length_count = set.size();
  options.add = added.data();
  options.add_count = added.size();
  options.exclude = excluded.data();
  options.exclude_count = excluded.size();
  options.letters = withLetters ? language.c_str() : nullptr;
  options.phrases = phrases ? 1 : 0;
  options.sort = sort ? 1 : 0;
  // The flag tells a given 0 from no score at all: min_score=0 gives 1 and 0, None gives 0 and 0.
  options.has_min_score = minScore ? 1 : 0;
  options.min_score = minScore.value_or(0);
  options.has_default_score = defaultScore ? 1 : 0;
  options.default_score = defaultScore.value_or(0);
  gridlex_report* report = nullptr;
  const gridlex_error error = gridlex_pack(list.c_str(), output.c_str(), &options, &report);
  // Held before the error is looked at, since a failed pack may give a report too; its failure
  // text is copied into the exception before the report is freed.
  std::unique_ptr<gridlex_report, void (*)(gridlex_report*)> held(report, gridlex_free_report);
  if (error != GRIDLEX_OK) throw Failure(error, report != nullptr ? report->failure : "", list);
  py::dict result;
  // The casts copy texts and numbers into Python objects, so the dict outlives the report, which
  // is freed on return.
  for (size_t i = 0; i < report->class_count; ++i) result[report->classes[i].label] = report->classes[i].lines;
  py::list outputs;
  for (size_t i = 0; i < report->output_count; ++i) {
    py::dict one;
    one["name"] = report->outputs[i].name;
    one["words"] = report->outputs[i].words;
    one["bytes"] = report->outputs[i].bytes;
    outputs.append(one);
  }
  result["outputs"] = outputs;
  py::list warnings;
  for (size_t i = 0; i < report->warning_count; ++i) warnings.append(report->warnings[i]);
  result["warnings"] = warnings;
  return result;
}

}  // namespace

PYBIND11_MODULE(_gridlex, m) {
  m.doc() = "Reading and writing GRIDLEX word files, on libgridlex.";
  // Static, so that the translator below, a lambda without captures, can still reach it.
  static py::exception<Failure> error(m, "Error");
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // An exception that is not a Failure leaves the lambda again, and pybind11 offers it to its
      // other translators.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Failure& failure) {
      // An instance is made by hand, as the attributes code and cause have to be set on it before
      // it is raised.
      py::object instance = py::reinterpret_borrow<py::object>(error.ptr())(failure.what());
      instance.attr("code") = static_cast<int>(failure.Code);
      instance.attr("cause") = failure.Cause;
      PyErr_SetObject(error.ptr(), instance.ptr());
    }
  });
  // Words are handed over a batch at a time: Python splits each into str objects at its own
  // speed (gridlex/__init__.py).
  py::class_<Reader>(m, "Reader")
      .def(py::init<const std::string&, std::optional<int>, std::optional<std::string>, std::optional<std::string>,
                    std::optional<std::string>>(),
           py::arg("path"), py::arg("length") = py::none(), py::arg("filter") = py::none(),
           py::arg("match") = py::none(), py::arg("anagram") = py::none())
      .def("next_batch", &Reader::NextBatch);
  // Names and defaults are matched to Pack's parameters by position, so the two lists must keep
  // the same order.
  m.def("pack", &Pack, py::arg("list_path"), py::arg("output"), py::arg("lengths") = py::none(),
        py::arg("add") = std::vector<std::string>{}, py::arg("exclude") = std::vector<std::string>{},
        py::arg("letters") = py::none(), py::arg("phrases") = false, py::arg("sort") = false,
        py::arg("min_score") = py::none(), py::arg("default_score") = py::none(), py::arg("length") = py::none());
  m.def("write", &Write, py::arg("path"), py::arg("words"), py::arg("length") = py::none(), py::arg("sort") = false);
}
