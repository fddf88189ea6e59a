// The I/O floor of a pass: what a run costs that moves the same bytes as lexpak and does no
// work on them. It reads the input to its end and writes the given number of bytes to each
// output, both in blocks of 64 KiB through a buffer in user space, the writes spread over the
// reads in the proportion of the sizes, as a pass that writes while it reads spreads them.
// With --replace each output is written as a temporary file and renamed over the old one at
// the end, as lexpak replaces a file or the members of a set.
//
//   lexpak_io_floor [--replace] INPUT OUTPUT OUTPUT-BYTES [OUTPUT OUTPUT-BYTES ...]
//
// The bytes written are the bytes last read (or blanks before the first read): only their
// number matters. Exit code 0, or 1 with a message when a call fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t BlockSize = 64 * 1024;

[[noreturn]] void Fail(const char* what, const char* name) {
  std::fprintf(stderr, "lexpak_io_floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::exit(1);
}

void WriteAll(int output, const char* bytes, size_t size, const char* name) {
  while (size > 0) {
    const ssize_t wrote = write(output, bytes, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", name);
    }
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool replace = argc > 1 && std::strcmp(argv[1], "--replace") == 0;
  argc -= replace ? 1 : 0;
  argv += replace ? 1 : 0;
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: lexpak_io_floor [--replace] INPUT OUTPUT OUTPUT-BYTES [OUTPUT OUTPUT-BYTES ...]\n");
    return 2;
  }
  const char* const inputName = argv[1];
  const int input = open(inputName, O_RDONLY);
  if (input < 0) Fail("cannot open", inputName);
  struct stat status {};
  if (fstat(input, &status) != 0) Fail("cannot measure", inputName);
  const auto inputBytes = static_cast<uint64_t>(status.st_size);

  // Each output, as a set's member: written under a temporary name of its own folder with
  // --replace, renamed over the old file once all are written.
  struct Output {
    std::string Final;
    std::string Name;  // what is written: the temporary file with --replace, else Final
    int Handle = -1;
    uint64_t Bytes = 0;
    uint64_t Written = 0;
  };
  std::vector<Output> outputs;
  for (int arg = 2; arg + 1 < argc; arg += 2) {
    Output& output = outputs.emplace_back();
    output.Final = argv[arg];
    output.Bytes = std::strtoull(argv[arg + 1], nullptr, 10);
    if (replace) {
      const size_t slash = output.Final.find_last_of('/');
      output.Name =
          (slash == std::string::npos ? std::string() : output.Final.substr(0, slash + 1)) + ".lexpak_io_floor-XXXXXX";
      output.Handle = mkstemp(output.Name.data());
    } else {
      output.Name = output.Final;
      output.Handle = open(output.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    if (output.Handle < 0) Fail("cannot create", output.Name.c_str());
  }

  std::vector<char> block(BlockSize, ' ');
  uint64_t read = 0;
  // Whole blocks are written as soon as the bytes read so far call for them.
  const auto writeDue = [&](Output& output, uint64_t due) {
    while (due - output.Written >= BlockSize) {
      WriteAll(output.Handle, block.data(), BlockSize, output.Name.c_str());
      output.Written += BlockSize;
    }
  };
  for (;;) {
    const ssize_t got = ::read(input, block.data(), BlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", inputName);
    }
    if (got == 0) break;
    read += static_cast<uint64_t>(got);
    for (Output& output : outputs) {
      writeDue(output, inputBytes == 0 ? output.Bytes : output.Bytes * read / (read > inputBytes ? read : inputBytes));
    }
  }
  for (Output& output : outputs) {
    writeDue(output, output.Bytes);
    WriteAll(output.Handle, block.data(), static_cast<size_t>(output.Bytes - output.Written), output.Name.c_str());
    if (close(output.Handle) != 0) Fail("cannot close", output.Name.c_str());
  }
  for (Output& output : outputs) {
    if (replace && rename(output.Name.c_str(), output.Final.c_str()) != 0) {
      unlink(output.Name.c_str());
      Fail("cannot rename over", output.Final.c_str());
    }
  }
  close(input);
  return 0;
}
