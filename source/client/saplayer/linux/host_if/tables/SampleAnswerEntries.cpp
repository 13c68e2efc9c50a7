// Network and caller entries: fixed sample answers.
#include "library/SIInterface.h"

namespace {
// Starts at -1 so that the first call to SI_GetCallerInfo sees 0.
int gCallerCounter = -1;  // process-wide

const char* const kNetworkTexts[4] = {
    "310: Mobile Network Code is 310 (Cingular Wireless)",
    "310: Mobile Carrier Code is 310 (Cingular Wireless)",
    "Mobile Network Name is \"Cingular Wireless\"",
    "mMode: Active network connection is named \"mMode\"",
};
}  // namespace

short SIInterface::SI_GetNetworkInfo(MM_Object* movie, unsigned short kind, long* value) {
  Trace(movie, "SI_GetNetworkInfo\r\n");
  long answer = 0;
  short result = 1;
  switch (kind) {
    // Only kinds 4 to 9 have fixed answers; any other kind answers -1, but 0 is still written into
    // a non-null value.
    case 4: answer = 100; break;
    case 5: answer = 80; break;
    case 6:
    case 8: answer = 2; break;
    case 7: answer = 1; break;
    case 9: answer = 9; break;
    default: result = -1; break;
  }
  if (value != nullptr) *value = answer;
  return result;
}

short SIInterface::SI_GetNetworkInfoString(MM_Object* movie, unsigned short kind, FI_ReturnString* out) {
  if (out == nullptr || ClientOf(movie) == nullptr) return 0;
  Trace(movie, "SI_GetNetworkInfoString\r\n");
  // Kinds 0 to 3 index the text table; kind is unsigned, so anything above 3 is the only way out
  // of range.
  if (kind > 3) return -1;
  Deliver(movie, out, kNetworkTexts[kind]);
  return 1;
}

short SIInterface::SI_GetCallerInfo(MM_Object* movie, FI_ReturnString* name, FI_ReturnString* number) {
  // The counter goes up even without a client, so calls answer 0, 1, 2, 3, 4 and then -1 while
  // resetting; the seventh call answers 0 again.
  if (++gCallerCounter > 4) {
    gCallerCounter = -1;
    return -1;
  }
  if (ClientOf(movie) != nullptr) {
    Trace(movie, "SI_GetCallerInfo\r\n");
    // Call 0 delivers both values, call 1 only the number and call 2 only the name; calls 3 and 4
    // deliver neither.
    if (gCallerCounter == 0 || gCallerCounter == 2) Deliver(movie, name, "Flashlite");
    if (gCallerCounter == 0 || gCallerCounter == 1) Deliver(movie, number, "123-456-7890");
  }
  return static_cast<short>(gCallerCounter);
}
