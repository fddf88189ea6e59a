// screens_demo SCREEN [--wait READYFILE]: shows one demonstration screen as the program
// would. With --wait it creates READYFILE once the screen is painted and waits for a
// signal, with the cursor still hidden.
#include <cstdio>
#include <string>

#include "converter/screens_demo.h"
#include "dos/video.h"
#include "host/default_host.h"
#include "host/host_video.h"
#include "host/ready_signal.h"
#include "host/terminal.h"
#include "wordlist/conversion.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--wait")) {
    std::fputs("usage: screens_demo result|glyphs|counter [--wait READYFILE]\n", stderr);
    return 2;
  }
  HostVideo screen;
  VideoState video;
  video.Host = &screen;
  Conversion conversion;
  conversion.Video = &video;
  BeginPresentingOn(screen, ScreenStream::StandardOutput);
  HideCursor(screen);
  if (!PaintDemoScreen(conversion, argv[1])) {
    std::fputs("screens_demo: unknown screen\n", stderr);
    return 2;
  }
  if (argc == 4) SignalReadyAndWait(argv[3]);
  MoveCursor(screen, 24, 1);
  ShowCursor(screen);
  EndPresenting(screen);
  return 0;
}
