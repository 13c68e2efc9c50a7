// The assembler's error buffer: one per process, set by the caller, shared with the linker.
#include "asm/Error.h"

#include <cstdio>

namespace {
char* gBuffer = nullptr;
int gSize = 0;
bool gFlag = false;

// Writes into the buffer within size - 1 bytes including the terminator. A buffer of one byte
// still gets its terminator, so it always holds a string.
void FormatInto(size_t at, const char* format, va_list args) {
  size_t room = gSize > 1 ? static_cast<size_t>(gSize) - 1 : 1;
  if (at >= room) return;
  int n = std::vsnprintf(gBuffer + at, room - at, format, args);
  if (n < 0) gBuffer[at] = '\0';
}

size_t PrefixInto(const char* tool, int line) {
  size_t room = gSize > 1 ? static_cast<size_t>(gSize) - 1 : 1;
  int n = std::snprintf(gBuffer, room, "*E: %s(%d): ", tool, line);
  if (n < 0) return 0;
  return static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
}

void Deliver(zq_tg4_log_fn log) {
  if (gBuffer != nullptr && log != nullptr) log(gBuffer);
  gFlag = true;
}
}  // namespace

zq_tg4_log_fn g_zq_tg4_asm_log = nullptr;

extern "C" void _zq_tg4_asm_seterror_buffer(int size, char* buffer) {
  if (buffer == nullptr || size < 1) {
    gBuffer = nullptr;
    gSize = 0;
    return;
  }
  gBuffer = buffer;
  gSize = size;
}

extern "C" char* _zq_tg4_asm_seterror_(zq_tg4_log_fn log, const char* format, ...) {
  if (gBuffer != nullptr && format != nullptr) {
    va_list args;
    va_start(args, format);
    FormatInto(0, format, args);
    va_end(args);
  }
  Deliver(log);
  return gBuffer;
}

char* AsmSetErrorPrefixedV(zq_tg4_log_fn log, const char* tool, int line, const char* format, va_list args) {
  if (gBuffer != nullptr) FormatInto(PrefixInto(tool, line), format, args);
  Deliver(log);
  return gBuffer;
}

int AsmFail(int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AsmSetErrorPrefixedV(g_zq_tg4_asm_log, "tg4_asm", line, format, args);
  va_end(args);
  return -1;
}

extern "C" char* _zq_tg4_asm_geterror_(void) { return gFlag ? gBuffer : nullptr; }

extern "C" void _zq_tg4_asm_clearerror_(void) { gFlag = false; }

bool AsmErrorFlag() { return gFlag; }
