// The file primitives of the two passes over the buffered host layer: a word list read line
// by line with the end-of-file probe before each line, and a GRIDLEX file read one byte at a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_words.h"
#include "dos/dos_files.h"
#include "host/default_host.h"
#include "host/scratch_folder.h"

namespace {

// A temporary file that is removed when the benchmark is done with it.
struct TempFile {
  ScratchFolder Folder{"bench"};
  std::string Path;
  explicit TempFile(const std::string& content) {
    Path = (Folder.Path / "list").string();
    std::ofstream out(Path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (out.fail()) {
      std::perror("lexpak_micro_bench");
      std::exit(1);
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

// The DOS spelling of a host path.
std::string DosName(std::string path) {
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return path;
}

void BM_DosReadLine(benchmark::State& state) {
  std::string list;
  for (const std::string& word : BenchWords(static_cast<std::size_t>(state.range(0)))) {
    list += word + "\r\n";
  }
  const TempFile file(list);
  int64_t lines = 0;
  for (auto _ : state) {
    const std::unique_ptr<HostFiles> host = MakeHostFiles({});
    DosLibrary dos;
    dos.Host = host.get();
    int16_t handle = 0;
    DosOpen(dos, DosName(file.Path), handle, DosAccess::ReadOnly);
    if (DosFailed(dos) != 0) {
      state.SkipWithError("open failed");
      return;
    }
    std::string buffer(2048, ' ');
    while (DosAtEnd(dos, handle) == 0) {
      std::string line = DosReadLine(dos, handle, buffer);
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    DosClose(dos, handle);
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_DosReadLine)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DosReadBytesOneByte(benchmark::State& state) {
  const TempFile file(std::string(static_cast<std::size_t>(state.range(0)), 'A'));
  for (auto _ : state) {
    const std::unique_ptr<HostFiles> host = MakeHostFiles({});
    DosLibrary dos;
    dos.Host = host.get();
    int16_t handle = 0;
    DosOpen(dos, DosName(file.Path), handle, DosAccess::ReadOnly);
    if (DosFailed(dos) != 0) {
      state.SkipWithError("open failed");
      return;
    }
    std::string byte(1, ' ');
    for (int64_t i = 0; i < state.range(0); ++i) {
      DosReadBytes(dos, handle, byte);
    }
    benchmark::DoNotOptimize(byte);
    DosClose(dos, handle);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DosReadBytesOneByte)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
