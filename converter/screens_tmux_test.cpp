// The screens on a real terminal: each case runs screens_demo (or the program) in a tmux
// pane of its own size and locale and compares what the pane shows, and what it keeps in
// its scrollback, with the store the demo painted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter/screens_demo.h"
#include "dos/video.h"
#include "host/glyphs.h"
#include "host/host_video.h"
#include "host/scratch_folder.h"
#include "host/terminal.h"
#include "testing/test_files.h"
#include "wordlist/conversion.h"

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

struct Output {
  int status = -1;
  std::string text;
};

Output Shell(const std::string& command) {
  Output output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.text.append(buffer, got);
  }
  output.status = pclose(pipe);
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

struct TerminalCase {
  const char* what;
  const char* screen;
  int columns;
  int rows;
  const char* locale;
  bool interrupt;
};

// What row row of a pane that shows the screen must hold: the store's row in the locale's
// glyphs, one cell short on the pane's last row when the pane is 80 wide, without trailing
// blanks.
std::string ExpectedRow(const HostVideo& video, int row, const TerminalCase& c, bool utf8) {
  int width = std::min(c.columns, 80);
  if (row == c.rows && width == c.columns) {
    --width;
  }
  int last = width;
  while (last > 0 && video.Cells[static_cast<size_t>((row - 1) * 80 + last - 1)].Character == ' ') {
    --last;
  }
  std::string text;
  for (int column = 1; column <= last; ++column) {
    AppendGlyph(text, video.Cells[static_cast<size_t>((row - 1) * 80 + column - 1)].Character, utf8);
  }
  return text;
}

class ScreensOnTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").status != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
    scratch_.emplace("tmux");
    dir_ = scratch_->Path.string();
    socket_ = "lexpak-screens-" + std::to_string(getpid());
    FILE* config = std::fopen((dir_ + "/tmux.conf").c_str(), "w");
    ASSERT_NE(config, nullptr);
    std::fputs("set -g status off\nset -g escape-time 0\nset -g history-limit 5000\n", config);
    std::fclose(config);
  }

  void TearDown() override {
    if (!dir_.empty()) {
      Shell(Tmux("kill-server"));
    }
  }

  // A private server on a private socket, started headless; UTF-8 always, so that the
  // capture brings the glyphs back as they are.
  std::string Tmux(const std::string& arguments) const {
    return "env -u TMUX TMUX_TMPDIR=" + Quote(dir_) + " LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " +
           Quote(dir_ + "/tmux.conf") + " " + arguments;
  }

  // Up to a minute: a sanitizer's build on a machine busy with other checks is slow to start.
  bool WaitForFile(const std::string& path) const {
    for (int i = 0; i < 2400; ++i) {
      if (std::filesystem::exists(path)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  std::optional<ScratchFolder> scratch_;  // made only when tmux is there
  std::string dir_;
  std::string socket_;
};

// What a shell leaves on the terminal before the run: thirty lines of output, and a line
// on row 25 (the last row of a smaller pane) that a program of its time would leave alone.
const char EarlierOutput[] =
    "i=1; while [ $i -le 30 ]; do echo before $i; i=$((i+1)); done; printf '\\033[25;1HROW 25 MARKER'; ";

// The lines of EarlierOutput as a pane of rows rows shows them.
std::vector<std::string> EarlierLines(int rows) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) {
    lines.push_back("before " + std::to_string(i));
  }
  if (rows > 30) {
    lines[24] = "ROW 25 MARKER";  // written over line 25, still on the screen
  } else {
    lines.push_back("ROW 25 MARKER");  // on the empty line under the last one
  }
  return lines;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      kept.push_back(line);
    }
  }
  return kept;
}

TEST_F(ScreensOnTmux, ThePaneShowsTheStoreKeepsWhatWasThereAndGetsItsCursorBack) {
  const std::vector<TerminalCase> cases = {
      {"result screen", "result", 80, 25, "C.UTF-8", false},
      {"every glyph", "glyphs", 80, 25, "C.UTF-8", false},
      {"a running counter", "counter", 80, 25, "C.UTF-8", false},
      {"a large pane", "result", 120, 40, "C.UTF-8", false},
      {"a pane of exactly 24 rows", "glyphs", 80, 24, "C.UTF-8", false},
      {"ASCII fallback glyphs", "result", 80, 25, "C", false},
      {"interrupted", "result", 80, 25, "C.UTF-8", true},
  };
  const std::string demo = LEXPAK_SCREENS_DEMO;
  int session = 0;
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "s" + std::to_string(++session);
    const std::string ready = dir_ + "/" + name + ".ready";
    const std::string done = dir_ + "/" + name + ".done";
    const bool utf8 = std::string(c.locale) != "C";

    std::string inner = EarlierOutput + std::string("env LC_ALL=") + c.locale + " " + Quote(demo) + " " + c.screen;
    if (c.interrupt) {
      // Without echo: the terminal's own "^C" can come out after the demo's last write when
      // the demo runs at once on another processor, and then stands where the cursor was left.
      inner = "stty -echo; " + inner + " --wait " + Quote(ready);
    }
    // The trap keeps the shell alive past an interrupt without ignoring it for the demo.
    inner = "trap : INT; " + inner + "; touch " + Quote(done) + "; exec sleep 600";
    const Output started = Shell(Tmux("new-session -d -s " + name + " -x " + std::to_string(c.columns) + " -y " +
                                      std::to_string(c.rows) + " " + Quote("sh -c " + Quote(inner))));
    ASSERT_EQ(started.status, 0) << started.text;
    if (c.interrupt) {
      ASSERT_TRUE(WaitForFile(ready));
      const Output cursor = Shell(Tmux("display -p -t " + name + " '#{cursor_flag}'"));
      EXPECT_EQ(cursor.text, "0\n") << "the cursor is hidden while the screen is up";
      ASSERT_EQ(Shell(Tmux("send-keys -t " + name + " C-c")).status, 0);
    }
    ASSERT_TRUE(WaitForFile(done));

    HostVideo video;
    VideoState state;
    state.Host = &video;
    Conversion conversion;
    conversion.Video = &state;
    ASSERT_TRUE(PaintDemoScreen(conversion, c.screen));
    std::vector<std::string> expected;
    for (int row = 1; row <= 24; ++row) {
      expected.push_back(ExpectedRow(video, row, c, utf8));
    }
    expected.resize(static_cast<size_t>(c.rows));  // nothing under the screen

    // The pane may still be taking in the last bytes when the demo has ended.
    std::vector<std::string> shown;
    std::vector<std::string> history;
    std::string cursor;
    const std::string wantedCursor = "0 23 1\n";
    for (int attempt = 0; attempt < 1200; ++attempt) {
      const std::vector<std::string> all = Lines(Shell(Tmux("capture-pane -p -S - -t " + name)).text);
      const int historySize = std::atoi(Shell(Tmux("display -p -t " + name + " '#{history_size}'")).text.c_str());
      history.assign(all.begin(), all.begin() + std::min<ptrdiff_t>(historySize, std::ssize(all)));
      shown.assign(all.begin() + std::ssize(history), all.end());
      cursor = Shell(Tmux("display -p -t " + name + " '#{cursor_x} #{cursor_y} #{cursor_flag}'")).text;
      shown.resize(static_cast<size_t>(c.rows));
      if ((c.interrupt || shown == expected) && cursor == wantedCursor) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(cursor, wantedCursor) << "cursor visible at row 24, column 1";
    if (!c.interrupt) {
      for (size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(shown[row], expected[row]) << "row " << row + 1;
      }
    }
    EXPECT_EQ(NonEmpty(history), EarlierLines(c.rows)) << "what the pane showed before is in its scrollback";
    // Each case's session stays until TearDown ends the server: a server whose last session
    // is killed exits, and one still exiting as the next case's client connects fails that
    // client with "server exited unexpectedly". A session ends by itself after its sleep.
  }
}

TEST_F(ScreensOnTmux, ASmallPaneGetsEveryRowAsTextAndThePromptAfterIt) {
  const std::string done = dir_ + "/small.done";
  const std::string inner = "echo before; env LC_ALL=C.UTF-8 " + Quote(LEXPAK_SCREENS_DEMO) +
                            " result; printf 'PROMPT>'; touch " + Quote(done) + "; exec sleep 600";
  const Output started = Shell(Tmux("new-session -d -s small -x 60 -y 20 " + Quote("sh -c " + Quote(inner))));
  ASSERT_EQ(started.status, 0) << started.text;
  ASSERT_TRUE(WaitForFile(done));

  HostVideo video;
  VideoState state;
  state.Host = &video;
  Conversion conversion;
  conversion.Video = &state;
  ASSERT_TRUE(PaintDemoScreen(conversion, "result"));
  // The pane's lines with their wrapped parts joined: the screen's rows, each whole, and
  // the prompt on the line after the last one.
  std::vector<std::string> expected = {"before"};
  for (const std::string& row : Lines(PlainScreen(video))) {
    expected.push_back(row);
  }
  expected.push_back("PROMPT>");
  std::vector<std::string> all;
  for (int attempt = 0; attempt < 1200; ++attempt) {
    all = Lines(Shell(Tmux("capture-pane -p -J -S - -t small")).text);
    while (!all.empty() && all.back().empty()) {
      all.pop_back();
    }
    if (all == expected) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(all, expected);
  EXPECT_EQ(Shell(Tmux("display -p -t small '#{cursor_x} #{cursor_y} #{cursor_flag}'")).text, "7 19 1\n")
      << "the cursor after the prompt, on the last row";
}

TEST_F(ScreensOnTmux, CtrlCIntoAPipeLeavesThePlainScreenWithTheCounterReached) {
  // The program reads its list from a FIFO that this test writes 1,234 lines into and then
  // holds open, so it waits for more with its counter at 1234 until Ctrl-C comes.
  const std::string fifo = dir_ + "/list.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string log = dir_ + "/screen.log";
  const std::string done = dir_ + "/pipe.done";
  // The reader at the end of the pipe ignores the interrupt, so it keeps what arrives after it.
  const std::string inner = "trap : INT; cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) +
                            " list.txt words5 2>&1 | (trap '' INT; exec cat > " + Quote(log) + "); touch " +
                            Quote(done) + "; exec sleep 600";
  const Output started = Shell(Tmux("new-session -d -s pipe -x 80 -y 25 " + Quote("sh -c " + Quote(inner))));
  ASSERT_EQ(started.status, 0) << started.text;

  int writer = -1;
  for (int attempt = 0; attempt < 2400 && writer < 0; ++attempt) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the program opens the list
    if (writer < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ASSERT_GE(writer, 0) << "the program never opened its list";
  std::string lines;
  for (int i = 0; i < 1234; ++i) {
    lines += "word" + std::to_string(i % 10) + "\n";
  }
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  int unread = 1;
  for (int attempt = 0; attempt < 2400 && unread > 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(ioctl(writer, FIONREAD, &unread), 0);
  }
  ASSERT_EQ(unread, 0) << "the program never read its list";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the last line counted, on a loaded machine too
  ASSERT_EQ(Shell(Tmux("send-keys -t pipe C-c")).status, 0);
  ASSERT_TRUE(WaitForFile(done));
  close(writer);

  std::string logged;
  if (FILE* file = std::fopen(log.c_str(), "rb")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      logged.append(buffer, got);
    }
    std::fclose(file);
  }
  std::string rule;
  for (int i = 0; i < 80; ++i) {
    rule += "\u2550";
  }
  const std::vector<std::string> rows = Lines(logged);
  ASSERT_EQ(rows.size(), 12u) << logged << "the screen as it stood: the counter is its last row";
  EXPECT_EQ(rows[1], rule);
  EXPECT_EQ(rows[3], "                         LEXPAK.EXE 5.00 - 02/01/1992");
  EXPECT_EQ(rows[7], "\u250C\u2500 LIST.TXT");
  EXPECT_EQ(rows[8], "\u2514\u2500\u25BAWORDS5");
  EXPECT_EQ(rows[11], "[1234]");
  EXPECT_TRUE(logged.ends_with("[1234]\n"));
}

// Ctrl-Z while the program waits for more of its list on a FIFO that this test holds open:
// the shell gets the terminal back with its cursor, and after fg the screen is back whole.
TEST_F(ScreensOnTmux, CtrlZGivesTheShellItsPromptAndFgPaintsTheScreenAgain) {
  const std::string fifo = dir_ + "/list.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string shell = "env PS1='PROMPT$ ' HISTFILE=/dev/null bash --norc --noprofile -i";
  ASSERT_EQ(Shell(Tmux("new-session -d -s stop -x 80 -y 25 " + Quote(shell))).status, 0);
  const std::string command = "cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " list.txt words5";
  ASSERT_EQ(Shell(Tmux("send-keys -t stop -l " + Quote(command))).status, 0);
  ASSERT_EQ(Shell(Tmux("send-keys -t stop Enter")).status, 0);

  int writer = -1;
  for (int attempt = 0; attempt < 2400 && writer < 0; ++attempt) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the program opens the list
    if (writer < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ASSERT_GE(writer, 0) << "the program never opened its list";
  ASSERT_EQ(fcntl(writer, F_SETFL, 0), 0);
  // A line a write, with pauses, so that the screen is drawn as the lines come however the
  // program gathers what it reads.
  std::string lines;
  for (int i = 0; i < 45000; ++i) {
    const std::string line = "word" + std::to_string(i % 10) + "\n";
    ASSERT_EQ(write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    lines += line;
    if (i % 5000 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }

  struct Pane {
    std::vector<std::string> rows;  // 25 of them
    std::string cursor;             // "x y visible"
  };
  auto capture = [&] {
    Pane pane;
    pane.rows = Lines(Shell(Tmux("capture-pane -p -t stop")).text);
    pane.rows.resize(25);
    pane.cursor = Shell(Tmux("display -p -t stop '#{cursor_x} #{cursor_y} #{cursor_flag}'")).text;
    return pane;
  };
  // Polled with deadlines long enough for a loaded machine.
  auto waitFor = [&](auto wanted) {
    Pane pane;
    for (int attempt = 0; attempt < 1200; ++attempt) {
      pane = capture();
      if (wanted(pane)) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pane;
  };
  auto isCounter = [](const std::string& row) {
    return row.size() > 2 && row.front() == '[' && row.back() == ']' &&
           row.find_first_not_of("0123456789", 1) == row.size() - 1;
  };
  auto shellTextIn = [](const Pane& pane) {
    for (int row = 0; row < 24; ++row) {
      for (const char* text : {"PROMPT$", "Stopped", "fg", "lexpak"}) {
        if (pane.rows[static_cast<size_t>(row)].find(text) != std::string::npos) return true;
      }
    }
    return false;
  };

  const Pane running = waitFor([&](const Pane& pane) {
    return pane.rows[7] == "\u250C\u2500 LIST.TXT" && pane.rows[8] == "\u2514\u2500\u25BAWORDS5" &&
           isCounter(pane.rows[11]) && pane.cursor.ends_with(" 0\n");
  });
  auto shown = [](const Pane& pane) {
    std::string text;
    for (const std::string& row : pane.rows) {
      text += row + "\n";
    }
    return text + pane.cursor;
  };
  ASSERT_EQ(running.rows[7], "\u250C\u2500 LIST.TXT") << shown(running);
  ASSERT_TRUE(isCounter(running.rows[11])) << running.rows[11];

  ASSERT_EQ(Shell(Tmux("send-keys -t stop C-z")).status, 0);
  const Pane stopped =
      waitFor([](const Pane& pane) { return pane.rows[24] == "PROMPT$" && pane.cursor == "8 24 1\n"; });
  EXPECT_EQ(stopped.rows[24], "PROMPT$") << "the shell's prompt on the last row";
  EXPECT_EQ(stopped.cursor, "8 24 1\n") << "and the cursor visible after it";
  bool jobLine = false;
  for (const std::string& row : stopped.rows) {
    jobLine = jobLine || row.starts_with("[1]+  Stopped");
  }
  EXPECT_TRUE(jobLine) << "the shell's line for the stopped job";

  ASSERT_EQ(Shell(Tmux("send-keys -t stop fg Enter")).status, 0);
  const Pane back = waitFor([&](const Pane& pane) {
    return !shellTextIn(pane) && pane.rows[7] == running.rows[7] && pane.cursor.ends_with(" 0\n");
  });
  EXPECT_FALSE(shellTextIn(back)) << "no shell text inside rows 1 to 24";
  EXPECT_TRUE(back.cursor.ends_with(" 0\n")) << back.cursor << "the cursor hidden again";
  for (size_t row = 0; row < 24; ++row) {
    if (row == 11) {
      EXPECT_TRUE(isCounter(back.rows[row])) << back.rows[row];  // drawn since, perhaps further on
    } else {
      EXPECT_EQ(back.rows[row], running.rows[row]) << "row " << row + 1;
    }
  }

  close(writer);  // the list ends, and the run with it
  const Pane done = waitFor([](const Pane& pane) {
    return pane.rows[14] == "ASCII to GRIDLEX conversion complete..." && pane.rows[23] == "PROMPT$" &&
           pane.cursor == "8 23 1\n";
  });
  EXPECT_EQ(done.rows[1], running.rows[1]);
  EXPECT_EQ(done.rows[8], "\u2514\u2500\u25BAWORDS5");
  EXPECT_EQ(done.rows[11], "[45000]");
  EXPECT_EQ(done.rows[14], "ASCII to GRIDLEX conversion complete...");
  EXPECT_EQ(done.rows[23], "PROMPT$") << "the prompt where the run left the cursor";

  // The same bytes as from a file.
  FILE* plain = std::fopen((dir_ + "/plain.txt").c_str(), "wb");
  ASSERT_NE(plain, nullptr);
  std::fwrite(lines.data(), 1, lines.size(), plain);
  std::fclose(plain);
  const Output fromFile = Shell("cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " plain.txt plain5");
  ASSERT_EQ(fromFile.status, 0) << fromFile.text;
  auto bytesOf = [](const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
      }
      std::fclose(file);
    }
    return bytes;
  };
  const std::string packed = bytesOf(dir_ + "/words5");
  EXPECT_FALSE(packed.empty());
  EXPECT_EQ(packed, bytesOf(dir_ + "/plain5"));
}

// With the converted bytes going down a pipe, the screen is painted live on standard error,
// the pane here, and the pipe carries the words alone.
TEST_F(ScreensOnTmux, TheScreenGoesToStandardErrorWhileTheBytesGoDownAPipe) {
  const std::string& words4 = WorkedFile;  // the worked example's GRIDLEX file
  FILE* file = std::fopen((dir_ + "/words4").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(words4.data(), 1, words4.size(), file);
  std::fclose(file);
  const std::string done = dir_ + "/pipe.done";
  const std::string inner = "cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) +
                            " words4 - / | cat > out.txt; touch " + Quote(done) + "; exec sleep 600";
  const Output started = Shell(Tmux("new-session -d -s pipe -x 80 -y 25 " + Quote("sh -c " + Quote(inner))));
  ASSERT_EQ(started.status, 0) << started.text;
  ASSERT_TRUE(WaitForFile(done));
  std::vector<std::string> shown;
  for (int attempt = 0; attempt < 1200; ++attempt) {
    shown = Lines(Shell(Tmux("capture-pane -p -t pipe")).text);
    shown.resize(25);
    if (shown[14] == "GRIDLEX to ASCII conversion complete...") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(shown[7], "\u250C\u2500 WORDS4  /");
  EXPECT_EQ(shown[8], "\u2514\u2500\u25BA-");
  EXPECT_EQ(shown[11], "[10]");
  EXPECT_EQ(shown[14], "GRIDLEX to ASCII conversion complete...");
  FILE* out = std::fopen((dir_ + "/out.txt").c_str(), "rb");
  ASSERT_NE(out, nullptr);
  std::string bytes(4096, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), out));
  std::fclose(out);
  EXPECT_EQ(bytes, "BARK\r\nBARN\r\nBEAD\r\nBEAM\r\nCOAT\r\nCOAX\r\n");
}

std::string BytesOf(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.append(buffer, got);
    }
    std::fclose(file);
  }
  return bytes;
}

void PutFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The counter row of the screen a run wrote as text: "[n]".
std::string CounterOf(const std::string& plainScreen) {
  std::vector<std::string> rows = Lines(plainScreen);
  rows.resize(25);
  return rows[11];
}

// Opens the writing end of a FIFO once a reader has it open; -1 when none comes.
int OpenWriter(const std::string& fifo) {
  int writer = -1;
  for (int attempt = 0; attempt < 2400 && writer < 0; ++attempt) {
    writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the reader opens it
    if (writer < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  if (writer >= 0) fcntl(writer, F_SETFL, 0);
  return writer;
}

// A list that comes down a pipe with pauses, packed and unpacked: the screen stands before the
// first byte arrives, the counter shows what has come at each pause, and the end is what the
// same bytes from a file give.
TEST_F(ScreensOnTmux, ASlowPipeShowsTheScreenAtOnceAndCountsWhatHasCome) {
  std::string lines;
  for (int i = 0; i < 2001; ++i) {
    lines += "word" + std::to_string(i % 10) + (i % 3 == 0 ? "\r\n" : "\n");
  }
  PutFile(dir_ + "/plain.txt", lines);
  const Output packed = Shell("cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " plain.txt plain5");
  ASSERT_EQ(packed.status, 0) << packed.text;
  const Output unpacked = Shell("cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " plain5 plain.out /");
  ASSERT_EQ(unpacked.status, 0) << unpacked.text;
  const std::string gridlex = BytesOf(dir_ + "/plain5");
  ASSERT_FALSE(gridlex.empty());
  // The first pause after 1,000 whole lines, the second three bytes into line 1,501.
  const auto lineStart = [&](int line) {
    size_t at = 0;
    for (int i = 0; i < line; ++i) at = lines.find('\n', at) + 1;
    return at;
  };
  const size_t firstPause = lineStart(1000);
  const size_t secondPause = lineStart(1500) + 3;

  struct SlowCase {
    const char* what;
    const char* arguments;
    const char* row8;
    const char* row9;
    std::string bytes;
    std::vector<size_t> pauses;
    std::vector<const char*> counters;  // at each pause; "" for any count of at least 1
    const char* complete;
    std::string output;
    std::string fromFile;  // what the file's run wrote
    std::string fileCounter;
  };
  const std::vector<SlowCase> cases = {
      {"packing",
       " - slow5",
       "\u250C\u2500 -",
       "\u2514\u2500\u25BASLOW5",
       lines,
       {firstPause, secondPause},
       {"[1000]", "[1500]"},
       "ASCII to GRIDLEX conversion complete...",
       "slow5",
       gridlex,
       CounterOf(packed.text)},
      {"unpacking",
       " --length=5 - slow.out /",
       "\u250C\u2500 -  /",
       "\u2514\u2500\u25BASLOW.OUT",
       gridlex,
       {gridlex.size() / 3, gridlex.size() * 2 / 3},
       {"", ""},
       "GRIDLEX to ASCII conversion complete...",
       "slow.out",
       BytesOf(dir_ + "/plain.out"),
       CounterOf(unpacked.text)},
  };
  ASSERT_EQ(cases[0].fileCounter, "[2001]");
  for (const SlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fifo = dir_ + "/list.fifo";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string done = dir_ + "/slow.done";
    std::filesystem::remove(done);
    const std::string inner = "cd " + Quote(dir_) + " && cat list.fifo | " + Quote(LEXPAK_PROGRAM) + c.arguments +
                              "; touch " + Quote(done) + "; exec sleep 600";
    // A session of its own for each case, left for TearDown: killing the server's last one
    // would race the next case's client against the server's exit.
    const std::string session = std::string("slow-") + c.what;
    ASSERT_EQ(Shell(Tmux("new-session -d -s " + session + " -x 80 -y 25 " + Quote("sh -c " + Quote(inner)))).status, 0);
    auto capture = [&] {
      std::vector<std::string> rows = Lines(Shell(Tmux("capture-pane -p -t " + session)).text);
      rows.resize(25);
      return rows;
    };
    // Polled with deadlines long enough for a loaded machine.
    auto waitFor = [&](auto wanted) {
      std::vector<std::string> rows;
      for (int attempt = 0; attempt < 1200; ++attempt) {
        rows = capture();
        if (wanted(rows)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return rows;
    };
    // No byte has been written yet: cat waits for the FIFO's writer, the program for cat.
    const std::vector<std::string> waiting =
        waitFor([&](const std::vector<std::string>& rows) { return rows[8] == c.row9; });
    EXPECT_EQ(waiting[2], "     LEXPAK  *  ORBELAN Word List Converter for GRIDLEX Puzzle Word Files");
    EXPECT_EQ(waiting[7], c.row8);
    EXPECT_EQ(waiting[8], c.row9) << "the header and names before the first byte";

    const int writer = OpenWriter(fifo);
    ASSERT_GE(writer, 0) << "cat never opened the FIFO";
    size_t sent = 0;
    for (size_t pause = 0; pause < c.pauses.size(); ++pause) {
      const size_t upTo = c.pauses[pause];
      ASSERT_EQ(write(writer, c.bytes.data() + sent, upTo - sent), static_cast<ssize_t>(upTo - sent));
      sent = upTo;
      const std::string wanted = c.counters[pause];
      auto counted = [&](const std::vector<std::string>& rows) {
        return wanted.empty() ? rows[11].size() > 2 && rows[11] != "[0]" : rows[11] == wanted;
      };
      const std::vector<std::string> paused = waitFor(counted);
      EXPECT_TRUE(counted(paused)) << "at pause " << pause + 1 << ": " << paused[11];
      EXPECT_TRUE(paused[14].empty()) << "not complete while the input pauses";
    }
    ASSERT_EQ(write(writer, c.bytes.data() + sent, c.bytes.size() - sent), static_cast<ssize_t>(c.bytes.size() - sent));
    close(writer);
    ASSERT_TRUE(WaitForFile(done));
    const std::vector<std::string> end =
        waitFor([&](const std::vector<std::string>& rows) { return rows[14] == c.complete; });
    EXPECT_EQ(end[11], c.fileCounter) << "the counter's last value as from a file";
    EXPECT_EQ(end[14], c.complete);
    EXPECT_EQ(BytesOf(dir_ + "/" + c.output), c.fromFile) << "the bytes a file gives";
  }
}

// Names too long for their rows: a list in a folder of 83 characters, and a name of 300. No row
// of the pane wraps into the next, the shortened name keeps the file's own name, and row 13
// holds the number alone.
TEST_F(ScreensOnTmux, LongNamesAreShortenedAndNoRowWraps) {
  const std::string folder = "word lists from the old machine, sorted and checked by hand, the final one of 1992.";
  ASSERT_EQ(folder.size(), 83u);
  std::filesystem::create_directory(dir_ + "/" + folder);
  PutFile(dir_ + "/" + folder + "/english.txt", "word1\r\nword2\r\n");
  const std::string name300 = std::string(296, 'q') + ".txt";
  struct LongCase {
    const char* what;
    std::string arguments;
    std::vector<std::pair<int, std::string>> rows;       // 1-based; every other row of 6 to 14 blank
    std::vector<std::pair<int, std::string>> shortened;  // rows that hold "..." and end so
  };
  const std::vector<LongCase> cases = {
      {"a folder of 83 characters",
       Quote(folder + "/english.txt") + " out5",
       {{9, "\u2514\u2500\u25BAOUT5"}, {12, "[2]"}},
       {{8, "...\\ENGLISH.TXT"}}},
      {"a name of 300 characters",
       name300 + " out5",
       {{7, "ASCII to GRIDLEX conversion failed..."}, {13, "???  64  ???"}},
       {{9, "QQQQ.TXT  OUT5"}, {11, "QQQQ.TXT bad file name..."}}},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string session = "long-" + std::to_string(&c - cases.data());  // left for TearDown
    const std::string done = dir_ + "/long.done";
    std::filesystem::remove(done);
    const std::string inner = "cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " " + c.arguments +
                              " 2> long.err; touch " + Quote(done) + "; exec sleep 600";
    ASSERT_EQ(Shell(Tmux("new-session -d -s " + session + " -x 80 -y 25 " + Quote("sh -c " + Quote(inner)))).status, 0);
    ASSERT_TRUE(WaitForFile(done));
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 1200; ++attempt) {
      rows = Lines(Shell(Tmux("capture-pane -p -t " + session)).text);
      rows.resize(25);
      if (rows[14].ends_with("complete...") || rows[21].starts_with("Contact")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int row = 6; row <= 14; ++row) {
      const std::string& shown = rows[static_cast<size_t>(row - 1)];
      std::string expected;
      for (const auto& [at, text] : c.rows) {
        if (at == row) expected = text;
      }
      bool shortened = false;
      for (const auto& [at, end] : c.shortened) {
        if (at != row) continue;
        shortened = true;
        EXPECT_NE(shown.find("..."), std::string::npos) << "row " << row << ": " << shown;
        EXPECT_TRUE(shown.ends_with(end)) << "row " << row << ": " << shown;
      }
      if (!shortened) {
        EXPECT_EQ(shown, expected) << "row " << row;
      }
    }
  }
}

// A list typed into the terminal the screen is on: nothing is painted over the lines being
// typed, and the screen stands whole once the input ends.
TEST_F(ScreensOnTmux, AListTypedIntoTheScreensTerminalIsShownWhenItEnds) {
  const std::string shell = "env PS1='PROMPT$ ' HISTFILE=/dev/null bash --norc --noprofile -i";
  ASSERT_EQ(Shell(Tmux("new-session -d -s typed -x 80 -y 25 " + Quote(shell))).status, 0);
  const std::string command = "cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " - typed5";
  ASSERT_EQ(Shell(Tmux("send-keys -t typed -l " + Quote(command))).status, 0);
  ASSERT_EQ(Shell(Tmux("send-keys -t typed Enter")).status, 0);
  // The lines are typed only once the program is the pane's foreground process. Keys that
  // come while the shell's line editor still holds the terminal raw, between the command's
  // Enter and the shell's restoring the terminal's modes, are never echoed, as in any
  // terminal: the check of what the pane shows would then fail for the shell's sake.
  const std::string program = std::filesystem::path(LEXPAK_PROGRAM).filename().string();
  bool running = false;
  for (int attempt = 0; attempt < 1200 && !running; ++attempt) {
    const std::string current = Shell(Tmux("display-message -p -t typed '#{pane_current_command}'")).text;
    running = current == program + "\n";
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(running) << program << " never became the pane's foreground process";
  auto capture = [&] {
    std::vector<std::string> rows = Lines(Shell(Tmux("capture-pane -p -t typed")).text);
    rows.resize(25);
    return rows;
  };
  auto holds = [](const std::vector<std::string>& rows, const std::string& text) {
    for (size_t row = 0; row < 24; ++row) {
      if (rows[row].find(text) != std::string::npos) return true;
    }
    return false;
  };
  for (const char* word : {"apple", "grape", "lemon"}) {
    ASSERT_EQ(Shell(Tmux(std::string("send-keys -t typed -l ") + word)).status, 0);
    ASSERT_EQ(Shell(Tmux("send-keys -t typed Enter")).status, 0);
  }
  std::vector<std::string> typing;
  for (int attempt = 0; attempt < 1200; ++attempt) {
    typing = capture();
    if (holds(typing, "lemon")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(holds(typing, "lemon")) << "the typed lines echoed";
  // The program reads what was typed meanwhile; none of the screen comes over the lines.
  for (int attempt = 0; attempt < 10; ++attempt) {
    typing = capture();
    EXPECT_FALSE(holds(typing, "LEXPAK.EXE 5.00")) << "nothing painted while the user types";
    EXPECT_TRUE(holds(typing, "apple"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  ASSERT_EQ(Shell(Tmux("send-keys -t typed C-d")).status, 0);
  std::vector<std::string> done;
  for (int attempt = 0; attempt < 1200; ++attempt) {
    done = capture();
    if (done[14] == "ASCII to GRIDLEX conversion complete..." && done[23] == "PROMPT$") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(done[3], "                         LEXPAK.EXE 5.00 - 02/01/1992");
  EXPECT_EQ(done[7], "\u250C\u2500 -");
  EXPECT_EQ(done[8], "\u2514\u2500\u25BATYPED5");
  EXPECT_EQ(done[11], "[3]");
  EXPECT_EQ(done[14], "ASCII to GRIDLEX conversion complete...");
  EXPECT_FALSE(holds(done, "apple")) << "the typed lines gone into the scrollback, not under the screen";
  EXPECT_EQ(done[23], "PROMPT$");
  PutFile(dir_ + "/typed.txt", "apple\ngrape\nlemon\n");
  const Output fromFile = Shell("cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " typed.txt file5");
  ASSERT_EQ(fromFile.status, 0) << fromFile.text;
  EXPECT_EQ(BytesOf(dir_ + "/typed5"), BytesOf(dir_ + "/file5")) << "the bytes the typed lines give from a file";
}

}  // namespace
