// CUtil: construction, program folders, result files, hexadecimal text, board and time.
#include "util/Util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "Plovix/Tessel/KernelMPI.h"
#include "globals/Globals.h"
#include "pxos/FileSystem.h"
#include "pxos/Link.h"

using Plovix::Tessel::kDbgLvlImportant;
using Plovix::Tessel::kDbgLvlVerbose;

namespace {
// The board revision is the first line of this sysfs file.
const char kBoardIdFile[] = "/sys/devices/platform/px1000-gpio/board_id";
const size_t kBoardIdBufferSize = 4096;

// Returns the value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character;
// for example 'b' and 'B' both give 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// mBootDevice starts at 2, so IsDeviceBootedFromATAP is false.
CUtil::CUtil() : mDebug(0x400), mBootDevice(2), mUnused(-1) {
  mDebug.SetDebugLevel(static_cast<Plovix::Tessel::tDebugLevel>(gProgDebugLevel));
  (void)mUnused;
}

CUtil::~CUtil() {}

Glib::ustring CUtil::GetAppPath() {
  // The whole link, terminated: a deep install folder must not be cut short.
  char link[PATH_MAX + 1];
  // Reads at most PATH_MAX bytes, so link[n] always has room for the terminator that readlink does
  // not write; n <= 0 means an error or an empty link.
  ssize_t n = pxos::Readlink("/proc/self/exe", link, PATH_MAX);
  if (n <= 0) return Glib::ustring();
  link[n] = '\0';
  char* slash = strrchr(link, '/');
  if (slash == nullptr) return Glib::ustring();
  // Cuts after the last slash and keeps it, so "/opt/ft/factory" gives "/opt/ft/".
  slash[1] = '\0';
  return Glib::ustring(link);
}

Glib::ustring CUtil::GetAppRsrcFolder() { return GetAppPath() + "rsrc/"; }

FILE* CUtil::CreateResultFile(const char* path) {
  // O_TRUNC empties a file already at the name, and O_NOFOLLOW refuses a link there.
  const int fd = pxos::OpenWritable(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "w");
  // If fdopen fails, the descriptor is closed so it is not leaked.
  if (stream == nullptr) pxos::Close(fd);
  return stream;
}

FILE* CUtil::CreateShadowFile(const char* path, const char* mode) {
  struct stat st;
  // Lstat looks at the name itself, so a link there is removed rather than followed; a folder is
  // kept, and the O_EXCL open below then fails on it.
  if (pxos::Lstat(path, &st) == 0 && !S_ISDIR(st.st_mode)) pxos::Unlink(path);
  // A "w+" stream needs a descriptor that can also read, or fdopen fails.
  const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY;
  const int fd = pxos::OpenWritable(path, access | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, mode);
  // A shadow file that was just created but cannot be used is removed, so none is left behind.
  if (stream == nullptr) {
    close(fd);
    pxos::Unlink(path);
  }
  return stream;
}

int CUtil::GetResultFromFile(const char* path) {
  FILE* f = path != nullptr ? pxos::Fopen(path, "r") : nullptr;
  // Returns 2 for a null path as well as for a file that cannot be opened.
  if (f == nullptr) return 2;
  char line[256];
  char* got = fgets(line, sizeof(line), f);
  fclose(f);
  if (got == nullptr) return 3;
  mDebug.DebugOut(kDbgLvlVerbose, "%s file contains: %s\n", path, line);
  // Only the first four characters count, so "PASSED" also gives 0.
  if (strncmp(line, "PASS", 4) == 0) return 0;
  if (strncmp(line, "FAIL", 4) == 0) return 1;
  return 3;
}

int CUtil::AsciiHexToUL(const char* text, unsigned long& value) {
  mDebug.DebugOut(kDbgLvlVerbose, "%s()\n", "AsciiHexToUL");
  value = 0;
  if (text == nullptr) return 1;
  mDebug.DebugOut(kDbgLvlVerbose, "str: %s\n", text);
  // "1A" gives 26; "123456789" keeps only its low eight digits, 0x23456789. An empty string gives
  // 0 and returns 0.
  uint32_t v = 0;  // the device's unsigned long: 32 bits, higher digits fall off
  for (const char* p = text; *p != '\0'; ++p) {
    const int d = HexDigit(*p);
    // "1G" stops at 'G' with value 1 and returns 1.
    if (d < 0) {
      value = v;
      return 1;
    }
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  value = v;
  mDebug.DebugOut(kDbgLvlVerbose, "val: %u\n", v);
  return 0;
}

void CUtil::ULToAsciiHex(unsigned long value, char* text, int length) {
  if (text == nullptr) return;
  // A negative length writes only the terminator; text must hold length + 1 bytes.
  if (length < 0) length = 0;
  static const char kDigits[] = "0123456789ABCDEF";
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < length; ++i) {
    const int shift = 4 * (length - 1 - i);
    // Digits above the eighth have a shift of 32 or more and are written as '0'; 0x1F at length 4
    // gives "001F".
    text[i] = shift < 32 ? kDigits[(v >> shift) & 0xF] : '0';
  }
  text[length] = '\0';
  mDebug.DebugOut(kDbgLvlVerbose, "UintToHexStr -- data: %u, str: %s \n", v, text);
}

int CUtil::GetBoardRev(char* revision, Glib::ustring& error) {
  auto fail = [&](const Glib::ustring& why) {
    error = why;
    mDebug.DebugOut(kDbgLvlImportant, "%s() .. Error! %s\n", "GetBoardRev", why.c_str());
    return 1;
  };
  if (revision == nullptr) return fail("Unable to read the board revision ");
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBoardIdBufferSize]);
  if (!buffer) return fail("Unable to allocate boardRevBuf buffer");
  FILE* f = pxos::Fopen(kBoardIdFile, "r");
  if (f == nullptr) return fail(Glib::ustring("Unable to access ") + kBoardIdFile);
  char* got = fgets(buffer.get(), static_cast<int>(kBoardIdBufferSize), f);
  fclose(f);
  if (got == nullptr) return fail("Unable to read the board revision ");
  const char* line = buffer.get();
  // strcspn counts the characters before the newline, so "7\n" gives "07" and "A3\n" gives "A3".
  if (strcspn(line, "\n") < 2) {  // one character (or none) before the newline
    revision[0] = '0';
    revision[1] = line[0];
  } else {
    revision[0] = line[0];
    revision[1] = line[1];
  }
  revision[2] = '\0';
  mDebug.DebugOut(kDbgLvlVerbose, "Board revision = %s\n", revision);
  return 0;
}

int CUtil::GetAscTime(Glib::ustring& text) {
  mDebug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "Util.cpp", "GetAscTime");
  Plovix::Tessel::CKernelMPI kernel;
  Plovix::Tessel::current_time now = {};
  Plovix::Tessel::tErrType err = kernel.GetElapsedTimeAsStructure(now);
  if (err != Plovix::Tessel::kNoErr) {
    mDebug.DebugOut(kDbgLvlVerbose, "Unable to get elapsed time .. error: %d\n", err);
    return 1;
  }
  // asctime_r needs a struct tm, so each field is copied over as it stands, with no conversion.
  struct tm fields = {};
  fields.tm_sec = now.sec;
  fields.tm_min = now.min;
  fields.tm_hour = now.hour;
  fields.tm_mday = now.mday;
  fields.tm_mon = now.mon;
  fields.tm_year = now.year;
  fields.tm_wday = now.wday;
  fields.tm_yday = now.yday;
  fields.tm_isdst = now.isdst;
  char buffer[64];  // asctime_r needs 26; out-of-range fields take more
  // A null result from asctime_r makes the function return 1 and leaves text unchanged.
  if (asctime_r(&fields, buffer) == nullptr) return 1;
  text = buffer;
  mDebug.DebugOut(kDbgLvlVerbose, "Time = %s\n", buffer);
  return 0;
}

bool CUtil::IsDeviceBootedFromATAP() { return mBootDevice == 1; }
