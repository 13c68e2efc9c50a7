// BaseUtils: the process-wide utility object of the data library (diagnostics, files,
// checksums, platform identity, package markers, daemon control).
#pragma once
#include <cstdint>
#include <glibmm/ustring.h>
#include "SparvoJSONExport.h"

class SPARVOJSON_API BaseUtils {
 public:
  static BaseUtils* Instance();
  static BaseUtils* mInstance;

  // --- Assertions, trace and timing ---
  void Assert(int condition, char const* file, int line, char const* format, ...)
      __attribute__((format(printf, 5, 6)));
  void Trace(char const* format, ...) __attribute__((format(printf, 2, 3)));
  void TraceEx(unsigned char traceId, char const* format, ...) __attribute__((format(printf, 3, 4)));
  void SetupTrace(unsigned long mask, bool enabled);
  int GetElapsedTimeAsMSecs();

  // --- Platform identity and serial numbers ---
  // Device family, from the SDK's platform name (exact, case-sensitive).
  enum tPlatformType : int32_t {
    kPlatformTypeUnknown = 0,
    kPlatformTypeKobi = 1,
    kPlatformTypeTamsel = 2,
    kPlatformTypeBremona = 3,
    kPlatformTypeTuva = 4,
    kPlatformTypeVestrima = 5,
  };
  tPlatformType GetPlatformType();
  bool IsPlatformType(tPlatformType type);
  Glib::ustring GetPlatformName();
  int GetPlatformID();
  bool HasTouchScreen();
  // 20 upper-case hexadecimal digits; twenty "0" when the manufacturing record cannot be read.
  Glib::ustring GetSerialNumber();
  Glib::ustring GetKobiSerialNumber();

  bool mTraceOn;
  uint32_t mTraceMask;
  uint64_t mStartMSecs;
  uint32_t mHotPlugID;
  Glib::ustring mHotPlugPath;

 private:
  BaseUtils();
  BaseUtils(const BaseUtils&) = delete;
  BaseUtils& operator=(const BaseUtils&) = delete;
};

// Globals of the language list.
SPARVOJSON_API extern Glib::ustring gFirstLanguage;
SPARVOJSON_API extern bool gFoundFirstLanguage;

// Elapsed-time log, for titles.
SPARVOJSON_API void timelogbegin();
SPARVOJSON_API void timelog(char const* text);
SPARVOJSON_API void timelogdone();
