// The pieces one conversion runs on, wired together: the error record over a file host, the
// screen store and its writer, and the conversion record that points at them. The program
// makes one; a test makes one for every conversion it runs in one process.
#pragma once

#include "dos/dos_error.h"
#include "dos/video.h"
#include "host/host_video.h"
#include "wordlist/conversion.h"

struct HostFiles;

struct ConversionMachine {
  explicit ConversionMachine(HostFiles& files) {
    Dos.Host = &files;
    Video.Host = &Screen;
    Record.Dos = &Dos;
    Record.Video = &Video;
  }
  ConversionMachine(const ConversionMachine&) = delete;
  ConversionMachine& operator=(const ConversionMachine&) = delete;

  DosLibrary Dos;
  HostVideo Screen;
  VideoState Video;
  Conversion Record;
};
