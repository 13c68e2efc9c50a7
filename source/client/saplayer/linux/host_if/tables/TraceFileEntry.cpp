// The player's debug text: to the layer's trace output and to the trace file "/tmp/fltrace.txt".
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

#include "library/SIInterface.h"
#include "pxos/FileSystem.h"
#include "util/HostOutput.h"

namespace {
const char kTraceFile[] = "/tmp/fltrace.txt";
FILE* gTraceFile = nullptr;  // process-wide, made on first use
bool gTraceFileFailed = false;
}  // namespace

void SIInterface::SI_Debug(MM_Object* movie, const char* text, long) {
  Trace(movie, "SI_Debug\r\n");
  if (text == nullptr) return;
  HostOutput("%s", text);
  if (gTraceFile == nullptr && !gTraceFileFailed) {
    // Never through a link planted at the name: the text would land wherever it points. Nothing
    // but a regular file: a FIFO would hold the player.
    const int fd = pxos::OpenWritable(kTraceFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    gTraceFile = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (gTraceFile == nullptr && fd >= 0) close(fd);
    if (gTraceFile == nullptr) {
      HostOutput("SI_Debug CreateFile(");
      HostOutput("%s", kTraceFile);
      HostOutput("Create File ERROR\r\n");
      gTraceFileFailed = true;
    }
  }
  if (gTraceFile != nullptr) {
    fputs(text, gTraceFile);
    fputc('\n', gTraceFile);
    fflush(gTraceFile);
  }
}
