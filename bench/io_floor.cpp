// The I/O floor of a pass: what a run costs that moves the same bytes as lexpak and does no
// work on them. It reads the input to its end and writes the given number of bytes to the
// output, both in blocks of 64 KiB through a buffer in user space, the writes spread over the
// reads in the proportion of the two sizes, as a pass that writes while it reads spreads them.
//
//   lexpak_io_floor INPUT OUTPUT OUTPUT-BYTES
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
  const bool replace = argc == 5 && std::strcmp(argv[1], "--replace") == 0;
  if (argc != 4 && !replace) {
    std::fprintf(stderr, "usage: lexpak_io_floor [--replace] INPUT OUTPUT OUTPUT-BYTES\n");
    return 2;
  }
  argv += replace ? 1 : 0;
  const char* const inputName = argv[1];
  const char* const finalName = argv[2];
  const uint64_t outputBytes = std::strtoull(argv[3], nullptr, 10);

  const int input = open(inputName, O_RDONLY);
  if (input < 0) Fail("cannot open", inputName);
  struct stat status {};
  if (fstat(input, &status) != 0) Fail("cannot measure", inputName);
  const auto inputBytes = static_cast<uint64_t>(status.st_size);
  std::string hidden;
  if (replace) {
    const std::string name = finalName;
    const size_t slash = name.find_last_of('/');
    hidden = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + ".lexpak_io_floor-XXXXXX";
  }
  const char* const outputName = replace ? hidden.data() : finalName;
  const int output = replace ? mkstemp(hidden.data()) : open(outputName, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output < 0) Fail("cannot create", outputName);

  std::vector<char> block(BlockSize, ' ');
  uint64_t read = 0;
  uint64_t written = 0;
  // Whole blocks are written as soon as the bytes read so far call for them.
  const auto writeDue = [&](uint64_t due) {
    while (due - written >= BlockSize) {
      WriteAll(output, block.data(), BlockSize, outputName);
      written += BlockSize;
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
    writeDue(inputBytes == 0 ? outputBytes : outputBytes * read / (read > inputBytes ? read : inputBytes));
  }
  writeDue(outputBytes);
  WriteAll(output, block.data(), static_cast<size_t>(outputBytes - written), outputName);
  if (close(output) != 0) Fail("cannot close", outputName);
  if (replace && rename(outputName, finalName) != 0) {
    unlink(outputName);
    Fail("cannot rename over", finalName);
  }
  close(input);
  return 0;
}
