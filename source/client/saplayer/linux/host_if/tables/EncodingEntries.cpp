// Narrowing and widening between the player's 8-bit and 16-bit strings.
#include <cstring>
#include <new>
#include <vector>

#include <hostif/HostIfExports.h>
#include "library/SIInterface.h"
#include "util/HostOutput.h"

// Each byte is zero-extended to one 16-bit unit, so 0xE9 becomes 0x00E9. out must have room for
// count + 1 units, and the count is returned.
extern "C" int cstrToutf(const char* text, int count, unsigned short* out) {
  if (text == nullptr || out == nullptr || count < 0) return 0;
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[count] = 0;
  return count;
}

extern "C" char* utfTocstr(const unsigned short* text) {
  if (text == nullptr) return nullptr;
  size_t n = 0;
  while ((text[n] & 0xFF) != 0) ++n;
  // The caller frees the result with delete[]; null is returned when the allocation fails.
  char* out = new (std::nothrow) char[n + 1];
  if (out == nullptr) return nullptr;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  out[n] = '\0';
  return out;
}

short SIInterface::SI_ConvertCStringToUTF16String(MM_Object* movie, const char* text, FI_ReturnString* out) {
  if (ClientOf(movie) == nullptr || text == nullptr || text[0] == '\0' || out == nullptr ||
      out->SetFromUTF16 == nullptr) {
    // Answers 1 even when nothing was delivered, as with empty text or no client.
    return 1;
  }
  int count = static_cast<int>(std::strlen(text));
  // One extra unit holds the terminator that cstrToutf writes at index count.
  std::vector<unsigned short> units(static_cast<size_t>(count) + 1);
  cstrToutf(text, count, units.data());
  out->SetFromUTF16(out, units.data(), 0);
  return 1;
}

short SIInterface::SI_ConvertUTF16StringToCString(MM_Object*, const unsigned short* text, FI_ReturnString* out) {
  if (text == nullptr || out == nullptr || out->SetFromCString == nullptr) return 0;
  char* narrow = utfTocstr(text);
  if (narrow == nullptr) return 0;
  HostOutput("in conver utf to cstr , cstr:%s\n", narrow);
  out->SetFromCString(out, narrow);
  // The narrowed text lives only until SetFromCString returns.
  delete[] narrow;
  return 1;
}
