// Basic types of the device SDK as the system uses them.
#pragma once
#include <glibmm/ustring.h>
#include <pthread.h>
#include <cstdint>

namespace Plovix {
namespace Tessel {

typedef int tErrType;
const tErrType kNoErr = 0;
const tErrType kPermissionsErr = 0x10001005;
const tErrType kInvalidParamErr = 0x10001001;
const tErrType kNoImplErr = 0x10001002;

typedef Glib::ustring CPath;

enum tDebugLevel {
  kDbgLvlSilent = 0,
  kDbgLvlCritical = 1,
  kDbgLvlImportant = 2,
  kDbgLvlNoteable = 3,
  kDbgLvlValuable = 4,
  kDbgLvlVerbose = 5,
};

typedef unsigned short tDebugSignature;

// Broken-down local date and time.
struct current_time {
  int sec;
  int min;
  int hour;
  int mday;
  int mon;   // 0 to 11
  int year;  // years since 1900
  int wday;
  int yday;
  int isdst;
};

struct tTimerProperties {
  unsigned long type;
  unsigned long reserved;
  unsigned long reserved2;
  unsigned long seconds;      // first expiry, whole seconds
  unsigned long nanoseconds;  // first expiry, remainder
};

typedef void* (*tTaskMainFcn)(void*);

struct tTaskProperties {
  unsigned long priority;
  unsigned long properties;
  unsigned long stackSize;
  tTaskMainFcn TaskMainFcn;
  unsigned long taskMainArgCount;
  void* pTaskMainArgValues;
  unsigned long schedulingPolicy;
  unsigned long inheritSched;
};

typedef unsigned long tTaskHndl;
typedef unsigned long tTimerHndl;
typedef void (*pfnTimerCallback)(unsigned long);

typedef pthread_mutex_t tMutex;
typedef pthread_mutexattr_t tMutexAttr;
typedef pthread_cond_t tCond;
typedef pthread_condattr_t tCondAttr;

// Pixel formats of display surfaces and blit buffers.
enum tPixelFormat {
  kPixelFormatError = 0,
  kPixelFormatARGB4444 = 1,
  kPixelFormatRGB565 = 2,
  kPixelFormatARGB8888 = 3,
  kPixelFormatRGB888 = 4,
  kPixelFormatYUV420 = 5,
};

// A rectangle; right and bottom are exclusive.
struct tRect {
  int16_t left;
  int16_t right;
  int16_t top;
  int16_t bottom;
};

typedef unsigned long tPlatformCaps;
const tPlatformCaps kCapsTouchscreen = 0;

}  // namespace Tessel
}  // namespace Plovix
