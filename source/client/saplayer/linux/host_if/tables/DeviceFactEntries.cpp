// Device facts and player control answered by the kernel, fixed values or the client.
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#include "library/SIInterface.h"

namespace {
// The player hands buffers of unstated size; at most this many bytes are written into them,
// the terminator included.
const size_t kPlayerTextBound = 256;

// Returns 0 for a null buffer or text; longer text is cut to 255 characters plus the terminator.
short CopyText(unsigned char* buffer, const char* text) {
  if (buffer == nullptr || text == nullptr) return 0;
  snprintf(reinterpret_cast<char*>(buffer), kPlayerTextBound, "%s", text);
  return 1;
}
}  // namespace

// Fixed level: 10 out of the maximum of 10.
short SIInterface::SI_GetBatteryLevel(MM_Object*) { return 10; }

short SIInterface::SI_GetMaxBatteryLevel(MM_Object* movie) {
  Trace(movie, "SI_GetMaxBatteryLevel\r\n");
  return 10;
}

// Fixed level: 100 out of the maximum of 100.
short SIInterface::SI_GetVolumeLevel(MM_Object*) { return 100; }

short SIInterface::SI_GetMaxVolumeLevel(MM_Object* movie) {
  Trace(movie, "SI_GetMaxVolumeLevel\r\n");
  return 100;
}

short SIInterface::SI_GetDevice(MM_Object* movie, unsigned char* buffer) {
  Trace(movie, "SI_GetDevice\r\n");
  struct utsname names;
  // A uname failure answers 0, just as a null buffer does; the host name is written after the
  // prefix "nodename:".
  if (buffer == nullptr || uname(&names) != 0) return 0;
  snprintf(reinterpret_cast<char*>(buffer), kPlayerTextBound, "nodename:%s", names.nodename);
  return 1;
}

short SIInterface::SI_GetPlatform(MM_Object* movie, unsigned char* buffer) {
  Trace(movie, "SI_GetPlatform\r\n");
  struct utsname names;
  if (buffer == nullptr || uname(&names) != 0) return 0;
  // The kernel name and its release, separated by one space, cut to the same bound.
  snprintf(reinterpret_cast<char*>(buffer), kPlayerTextBound, "%s %s", names.sysname, names.release);
  return 1;
}

short SIInterface::SI_GetDeviceID(MM_Object* movie, unsigned char* buffer) {
  Trace(movie, "SI_GetDeviceID\r\n");
  WMClientInterface* client = ClientOf(movie);
  // Answers 0 without a client, and also through CopyText when the client gives back null text.
  return client != nullptr ? CopyText(buffer, client->GetDeviceID()) : 0;
}

short SIInterface::SI_GetLanguage(MM_Object* movie, unsigned char* buffer) {
  Trace(movie, "SI_GetLanguage\r\n");
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? CopyText(buffer, client->GetLanguage()) : 0;
}

long SIInterface::SI_GetDeviceCapabilities(MM_Object* movie) {
  // The base value has neither bit 0x10 nor bit 0x20 set, so each addition acts as setting one
  // bit: with both client checks true, 0x1CF becomes 0x1FF.
  long capabilities = 0x1CF;
  WMClientInterface* client = ClientOf(movie);
  if (client != nullptr && client->CapabilityA() != 0) capabilities += 0x10;
  if (client != nullptr && client->CapabilityB() != 0) capabilities += 0x20;
  return capabilities;
}

short SIInterface::SI_GetPowerSource(MM_Object* movie) {
  Trace(movie, "SI_GetPowerSource\r\n");
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? static_cast<short>(client->GetPowerSource()) : 0;
}

short SIInterface::SI_Quit(MM_Object* movie, FI_PlayerEventInfo*) {
  Trace(movie, "SI_Quit\r\n");
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return 0;
  // Answers 1 once the client has been told, whatever the client then does.
  client->Quit();
  return 1;
}

short SIInterface::SI_GetNumberOfSoftkeys(MM_Object* movie) {
  Trace(movie, "SI_GetNumberOfSoftkeys\r\n");
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? client->GetNumberOfSoftkeys() : 0;
}

short SIInterface::SI_GetSoftkeyLocation(MM_Object* movie) {
  Trace(movie, "SI_GetSoftkeyLocation\r\n");
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? client->GetSoftkeyLocation() : 0;
}

// These four entries do nothing and answer -1 on every call.
short SIInterface::SI_SetSoftkeys(MM_Object*, unsigned short, const FI_Text**) { return -1; }
short SIInterface::SI_ResetSoftkeys(MM_Object*) { return -1; }
short SIInterface::SI_StartVibrate(MM_Object*, unsigned short, unsigned short, unsigned short) { return -1; }
short SIInterface::SI_StopVibrate(MM_Object*) { return -1; }

short SIInterface::SI_SetFullScreen(MM_Object* movie, unsigned short flag) {
  Trace(movie, "SI_SetFullScreen\r\n");
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return 0;
  client->SetFullScreen(flag);
  return 1;
}

short SIInterface::SI_ExtendBacklightDuration(MM_Object* movie, unsigned short duration) {
  WMClientInterface* client = ClientOf(movie);
  // Unlike its neighbours, this entry answers -1 without a client, and it traces only once a
  // client is known.
  if (client == nullptr) return -1;
  Trace(movie, "SI_ExtendBacklightDuration\r\n");
  return static_cast<short>(client->ExtendBacklightDuration(duration));
}

short SIInterface::SI_GetScreenInfo(MM_Object* movie, unsigned short* width, unsigned short* height,
                                    unsigned short* third) {
  Trace(movie, "SI_GetScreenInfo\r\n");
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return 0;
  // Width and height go to the client as given, null pointers included; the third value is written
  // only into a non-null pointer.
  client->GetScreenSize(width, height);
  unsigned short query = client->GetScreenQuery();
  if (third != nullptr) *third = query;
  return 1;
}

short SIInterface::SI_DoFsCommand(MM_Object* movie, const FI_Text*, const FI_Text*, FI_PlayerEventInfo*) {
  Trace(movie, "SI_DoFsCommand\r\n");
  // The command and its arguments are ignored, and every call answers 1.
  return 1;
}

short SIInterface::SI_NotifyError(MM_Object* movie, short code) {
  Trace(movie, "SI_NotifyError\r\n");
  WMClientInterface* client = ClientOf(movie);
  // Without a client the error is dropped and the answer is 0.
  return client != nullptr ? client->NotifyError(code) : 0;
}
