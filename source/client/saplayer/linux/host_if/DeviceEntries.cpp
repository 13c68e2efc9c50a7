// Device-control table entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Both time conversions answer 0 and leave the output integer unwritten.
short SIInterface::SI_ConvertUTCToLocalTime(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*) { return 0; }
short SIInterface::SI_ConvertLocalToUTCTime(MM_Object*, const FI_LargeInteger*, FI_LargeInteger*) { return 0; }
// Both command texts and the event info are ignored.
short SIInterface::SI_DoFsCommand(MM_Object*, const FI_Text*, const FI_Text*, FI_PlayerEventInfo*) { return 0; }
short SIInterface::SI_FormatDate(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*) { return 0; }
short SIInterface::SI_FormatTimeOfDay(MM_Object*, const FI_LargeInteger*, unsigned long, FI_ReturnString*) {
  return 0;
}
// The battery level and its maximum are both 0.
short SIInterface::SI_GetBatteryLevel(MM_Object*) { return 0; }
short SIInterface::SI_GetDevice(MM_Object*, unsigned char*) { return 0; }
// The capabilities come back as a long 0.
long SIInterface::SI_GetDeviceCapabilities(MM_Object*) { return 0; }
// The device, ID, language and platform entries write nothing into the byte buffers they are
// given.
short SIInterface::SI_GetDeviceID(MM_Object*, unsigned char*) { return 0; }
short SIInterface::SI_GetLanguage(MM_Object*, unsigned char*) { return 0; }
short SIInterface::SI_GetMaxBatteryLevel(MM_Object*) { return 0; }
short SIInterface::SI_GetMaxVolumeLevel(MM_Object*) { return 0; }
short SIInterface::SI_GetPlatform(MM_Object*, unsigned char*) { return 0; }
short SIInterface::SI_GetPowerSource(MM_Object*) { return 0; }
short SIInterface::SI_GetUTCTimeStamp(MM_Object*, FI_LargeInteger*) { return 0; }
short SIInterface::SI_GetVolumeLevel(MM_Object*) { return 0; }
short SIInterface::SI_Launch(MM_Object*, unsigned short, const FI_Text**, FI_PlayerEventInfo*, short) { return 0; }
short SIInterface::SI_Quit(MM_Object*, FI_PlayerEventInfo*) { return 0; }
// Resetting the softkeys answers -1, while counting them and asking where they are answer 0.
short SIInterface::SI_ResetSoftkeys(MM_Object*) { return -1; }
short SIInterface::SI_GetNumberOfSoftkeys(MM_Object*) { return 0; }
short SIInterface::SI_GetSoftkeyLocation(MM_Object*) { return 0; }
short SIInterface::SI_SetFullScreen(MM_Object*, unsigned short) { return 0; }
// Setting softkeys, vibrating, stopping the vibration and extending the backlight all answer -1,
// not 0.
short SIInterface::SI_SetSoftkeys(MM_Object*, unsigned short, const FI_Text**) { return -1; }
short SIInterface::SI_StartVibrate(MM_Object*, unsigned short, unsigned short, unsigned short) { return -1; }
short SIInterface::SI_StopVibrate(MM_Object*) { return -1; }
short SIInterface::SI_ExtendBacklightDuration(MM_Object*, unsigned short) { return -1; }
// Answers 0 and writes none of the three outputs for the screen.
short SIInterface::SI_GetScreenInfo(MM_Object*, unsigned short*, unsigned short*, unsigned short*) { return 0; }
// The numeric network query answers -1 and leaves its long unwritten, while the string form below
// answers 0.
short SIInterface::SI_GetNetworkInfo(MM_Object*, unsigned short, long*) { return -1; }
short SIInterface::SI_GetNetworkInfoString(MM_Object*, unsigned short, FI_ReturnString*) { return 0; }
// The caller query answers -1 and fills neither return string.
short SIInterface::SI_GetCallerInfo(MM_Object*, FI_ReturnString*, FI_ReturnString*) { return -1; }
