// Starting a program for the player. 1 when it started, 0 when it could not be executed.
#include <sys/wait.h>

#include <cerrno>
#include <new>
#include <vector>

#include "HostIfExports.h"
#include "SIInterface.h"
#include "StringHelpers.h"
#if PX_HOST_BUILD
#include "pxos/CommandRunner.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// One argument: 8-bit text copied, 16-bit text narrowed, neither read past its length.
char* Argument(const FI_Text* text) {
  if (text == nullptr || text->mChars == nullptr || text->mLength < 0) return nullptr;
  if (text->mEncoding != kFI_EncodingUTF16) return CreateStr(static_cast<const char*>(text->mChars), text->mLength);
  const unsigned short* units = static_cast<const unsigned short*>(text->mChars);
  std::vector<unsigned short> bounded(units, units + text->mLength);
  bounded.push_back(0);
  return utfTocstr(bounded.data());
}

#if PX_HOST_BUILD
// Nothing runs on the host: the command runner records the line and answers as the test
// scripted it. A scripted exit status of 127 stands for a program that could not be executed
// (what a child reports when its exec fails).
int Start(char* const* argv) {
  int pid = pxos::SpawnProcess(argv[0], argv);
  if (pid < 0) return 0;
  int status = 0;
  pxos::WaitProcess(pid, &status);
  return (WIFEXITED(status) && WEXITSTATUS(status) == 127) ? 0 : 1;
}
#else
// The child of a threaded process may only make async-signal-safe calls before exec: no
// allocation, no stdio, no exit handlers. A failed exec writes one byte to the pipe; a
// successful one closes it.
int Start(char* const* argv) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid_t pid = fork();  // px-os-ok: the device's own program launch
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    close(fds[0]);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    execv(argv[0], argv);  // px-os-ok: the device's own program launch
    static const char kMessage[] = "Error:: exec failed\n";
    ssize_t ignored = write(2, kMessage, sizeof(kMessage) - 1);
    ignored = write(fds[1], "t", 1);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  char byte;
  ssize_t n;
  do {
    n = read(fds[0], &byte, 1);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  if (n == 1) {
    waitpid(pid, nullptr, 0);  // the failed child is exiting: reap it
    return 0;
  }
  return 1;
}
#endif
}  // namespace

short SIInterface::SI_Launch(MM_Object* movie, unsigned short count, const FI_Text** texts, FI_PlayerEventInfo*,
                             short) {
  Trace(movie, "SI_Launch\r\n");
  if (count == 0 || texts == nullptr) return 0;
  std::vector<char*> argv(static_cast<size_t>(count) + 1, nullptr);
  for (unsigned short i = 0; i < count; ++i) argv[i] = Argument(texts[i]);
  // A null entry ends the vector there; what follows is freed but not passed.
  short result = argv[0] != nullptr ? static_cast<short>(Start(argv.data())) : 0;
  for (char* a : argv) delete[] a;
  return result;
}
