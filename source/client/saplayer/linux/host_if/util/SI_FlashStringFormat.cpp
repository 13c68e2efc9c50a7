// The string's own format routine: %b %c %d %s %2 %3, nothing else.
#include <cstdarg>

#include "util/SI_FlashString.h"

// Copies each ordinary byte through AppendChar and replaces each directive with its argument. Any
// letter not in the switch reads no argument, so an unknown directive appends nothing and later
// arguments keep their places.
void SI_FlashString::AppendFormatV(const char* format, va_list args) {
  if (format == nullptr) return;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      AppendChar(*p);
      continue;
    }
    ++p;
    switch (*p) {
      // A lone '%' at the end stops here; otherwise the loop's ++p would step past the terminator.
      case '\0': return;
      // Any non-zero int is written as "t" and zero as "f".
      case 'b': AppendString(va_arg(args, int) != 0 ? "t" : "f"); break;
      case 'c': AppendChar(static_cast<char>(va_arg(args, int))); break;
      case 'd': AppendInt(va_arg(args, int), 10); break;
      case 's': AppendString(va_arg(args, const char*)); break;
      case '2': AppendTwoDigits(va_arg(args, int)); break;
      case '3': AppendThreeChars(va_arg(args, const char*)); break;
      default: break;  // takes no argument; "%%" appends nothing
    }
  }
}

void SI_FlashString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

void SI_FlashString::Format(const char* format, ...) {
  Truncate(0);
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}
