// The pieces one conversion runs on, wired together: the error record over a file host, the
// screen store and its writer, and the conversion record that points at them. The program
// makes one; a test makes one for every conversion it runs in one process.
#pragma once

#include "dos/dos_error.h"
#include "dos/video.h"
#include "host/host_files.h"
#include "host/host_video.h"
#include "wordlist/conversion.h"

struct ConversionMachine {
  explicit ConversionMachine(HostFiles& files) : Files(files) {
    Dos.Host = &files;
    Video.Host = &Screen;
    Record.Dos = &Dos;
    Record.Video = &Video;
    // Before the program may wait for a stream's bytes, the screen shows what it has done.
    files.WaitHook->Call = [](void* screen) { PresentNow(*static_cast<HostVideo*>(screen)); };
    files.WaitHook->Context = &Screen;
  }
  ~ConversionMachine() {
    if (Files.WaitHook->Context == &Screen) *Files.WaitHook = StreamWaitHook{};
  }
  ConversionMachine(const ConversionMachine&) = delete;
  ConversionMachine& operator=(const ConversionMachine&) = delete;

  HostFiles& Files;
  DosLibrary Dos;
  HostVideo Screen;
  VideoState Video;
  Conversion Record;
};
