// BaseUtils object, assertions and trace.
#include <SparvoJSON/BaseUtils.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <SparvoJSON/PlayerProfile.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "baseutils/LibraryDebug.h"
#include "usagelog/AssertLogSink.h"

using namespace Plovix::Tessel;

// The data library's own debug object, alive from load to unload.
Plovix::Tessel::CDebugMPI debug_mpi(0x281);

// Created by the first Instance() call and never deleted.
BaseUtils* BaseUtils::mInstance = nullptr;
Glib::ustring gFirstLanguage;
bool gFoundFirstLanguage = false;

namespace {
const size_t kTextSize = 2048;
}

BaseUtils* BaseUtils::Instance() {
  if (mInstance == nullptr) mInstance = new BaseUtils();
  return mInstance;
}

// Records the start time in milliseconds so that GetElapsedTimeAsMSecs counts from construction.
// Tracing starts enabled with all mask bits set.
BaseUtils::BaseUtils() : mTraceOn(true), mTraceMask(0xFFFFFFFFu), mStartMSecs(0), mHotPlugID(0), mHotPlugPath("") {
  CKernelMPI kernel;
  mStartMSecs = kernel.GetElapsedTimeAsUSecs() / 1000u;
}

void BaseUtils::Assert(int condition, char const* file, int line, char const* format, ...) {
  // A nonzero condition returns at once; only a failing one is formatted, recorded and asserted.
  if (condition != 0) return;
  char text[kTextSize];
  text[0] = '\0';
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
  }
  size_t used = strlen(text);
  // The location suffix is added only when the message left room for it, so a message that filled
  // the buffer is reported without it.
  if (used < sizeof(text) - 1) {
    snprintf(text + used, sizeof(text) - used, " (line %d in %s)", line, file != nullptr ? file : "");
  }
  // The text is stored as a critical-error record before the debug assert is raised.
  SparvoInternal::AppendCriticalErrorRecord(text);
  CDebugMPI debug(0);
  debug.Assert(0, "%s", text);
}

void BaseUtils::Trace(char const* format, ...) {
  if (!mTraceOn || format == nullptr) return;
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlCritical, "%s", text);
}

void BaseUtils::TraceEx(unsigned char traceId, char const* format, ...) {
  CDebugMPI debug(0);
  // Ids above 63 are rejected with a message rather than being masked.
  if (traceId > 63) {
    debug.DebugOut(kDbgLvlCritical, "Trace Error: traceId must be in the range 0-63; trace will not be displayed");
    return;
  }
  // The mask has 32 bits for 64 ids: ids 32 to 63 share the bits of ids 0 to 31.
  if (((mTraceMask >> (traceId & 31u)) & 1u) == 0 || format == nullptr) return;
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  debug.DebugOut(kDbgLvlCritical, "%s", text);
}

void BaseUtils::SetupTrace(unsigned long mask, bool enabled) {
  // Only the low 32 bits of the mask are kept, one bit for each of ids 0 to 31.
  mTraceMask = static_cast<uint32_t>(mask);
  mTraceOn = enabled;
}

int BaseUtils::GetElapsedTimeAsMSecs() {
  CKernelMPI kernel;
  uint64_t now = kernel.GetElapsedTimeAsUSecs() / 1000u;
  // The difference wraps through 32 bits, so the int result turns negative after about 24.8 days
  // and goes back to 0 after about 49.7 days.
  return static_cast<int>(static_cast<uint32_t>(now - mStartMSecs));
}

// Questions about the player profiles.
bool BaseUtils::AreAllPlayerProfilesEmpty() {
  // The first player from kPlayerID_0 through kPlayerID_2 who has a non-empty name ends the loop
  // with false.
  for (int player = kPlayerID_0; player <= kPlayerID_2; ++player) {
    if (!OZM::CPlayerProfile(static_cast<tPlayerID>(player)).GetName().empty()) return false;
  }
  return true;
}
