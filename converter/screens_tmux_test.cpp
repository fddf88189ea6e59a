// The screens on a real terminal: each case runs screens_demo in a tmux pane of its own
// size and locale and compares what the pane shows with the store the demo painted.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter/conversion.h"
#include "converter/screens_demo.h"
#include "dos/video.h"
#include "host/glyphs.h"
#include "host/host_video.h"
#include "host/scratch_folder.h"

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

// What row row of the pane must show: the store's row in the locale's glyphs, cut to the
// pane's width (one cell short on the pane's last row), without trailing blanks.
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
    std::fputs("set -g status off\nset -g escape-time 0\nset -g history-limit 0\n", config);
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

  bool WaitForFile(const std::string& path) const {
    for (int i = 0; i < 400; ++i) {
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

TEST_F(ScreensOnTmux, ThePaneShowsTheStoreKeepsRow25AndGetsItsCursorBack) {
  const std::vector<TerminalCase> cases = {
      {"result screen", "result", 80, 25, "C.UTF-8", false},
      {"every glyph", "glyphs", 80, 25, "C.UTF-8", false},
      {"a running counter", "counter", 80, 25, "C.UTF-8", false},
      {"a small pane", "result", 60, 20, "C.UTF-8", false},
      {"a pane of exactly 24 rows", "glyphs", 80, 24, "C.UTF-8", false},
      {"ASCII stand-ins", "result", 80, 25, "C", false},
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

    std::string inner = "printf '\\033[25;1HROW 25 MARKER'; env LC_ALL=" + std::string(c.locale) + " " + Quote(demo) +
                        " " + c.screen;
    if (c.interrupt) {
      inner += " --wait " + Quote(ready);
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
    for (int row = 1; row <= std::min(c.rows, 24); ++row) {
      expected.push_back(ExpectedRow(video, row, c, utf8));
    }
    const int expectedRow = std::min(c.rows, 24) - 1;

    // The pane may still be taking in the last bytes when the demo has ended.
    std::vector<std::string> shown;
    std::string cursor;
    const std::string wantedCursor = "0 " + std::to_string(expectedRow) + " 1\n";
    for (int attempt = 0; attempt < 100; ++attempt) {
      shown = Lines(Shell(Tmux("capture-pane -p -t " + name)).text);
      cursor = Shell(Tmux("display -p -t " + name + " '#{cursor_x} #{cursor_y} #{cursor_flag}'")).text;
      shown.resize(static_cast<size_t>(c.rows));
      const bool same = std::equal(expected.begin(), expected.end(), shown.begin());
      if ((c.interrupt || same) && cursor == wantedCursor) {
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
    if (c.rows == 25) {
      EXPECT_EQ(shown[24], "ROW 25 MARKER");
    }
    Shell(Tmux("kill-session -t " + name));
  }
}

// With the converted bytes going down a pipe, the screen is painted live on standard error,
// the pane here, and the pipe carries the words alone.
TEST_F(ScreensOnTmux, TheScreenGoesToStandardErrorWhileTheBytesGoDownAPipe) {
  const std::string words4 = "\x0D" "BARK" "\x0A" "N" "\x0A" "EAD" "\x0A" "M" "\x0D" "COAT" "\x0A" "X" "\x0A";
  FILE* file = std::fopen((dir_ + "/words4").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(words4.data(), 1, words4.size(), file);
  std::fclose(file);
  const std::string done = dir_ + "/pipe.done";
  const std::string inner = "cd " + Quote(dir_) + " && " + Quote(LEXPAK_PROGRAM) + " words4 - / | cat > out.txt; touch " +
                            Quote(done) + "; exec sleep 600";
  const Output started = Shell(Tmux("new-session -d -s pipe -x 80 -y 25 " + Quote("sh -c " + Quote(inner))));
  ASSERT_EQ(started.status, 0) << started.text;
  ASSERT_TRUE(WaitForFile(done));
  std::vector<std::string> shown;
  for (int attempt = 0; attempt < 100; ++attempt) {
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
  Shell(Tmux("kill-session -t pipe"));
}

}  // namespace
