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
