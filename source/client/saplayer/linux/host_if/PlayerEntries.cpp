// Debug, error, player-memory, file and character-encoding entries (not built yet: each
// answers its failure value).
#include "SIInterface.h"

// The debug text and its length are dropped.
void SIInterface::SI_Debug(MM_Object*, const char*, long) {}
short SIInterface::SI_NotifyError(MM_Object*, short) { return 0; }
void SIInterface::SI_Free(MM_Object*, void*) {}
// The available player memory is given as 0.
unsigned long SIInterface::SI_GetMaxAvailablePlayerMemory(MM_Object*) { return 0; }
// Answers null for any size; SI_Free above takes any pointer and does nothing with it.
void* SIInterface::SI_Malloc(MM_Object*, unsigned short) { return nullptr; }
int SIInterface::SI_UpdateFrameInterval(MM_Object*, unsigned long) { return 0; }
short SIInterface::SI_UpdateBackgroundRegion(MM_Object*, FI_Rect*, unsigned short) { return 0; }
// Answers 0 without writing the file handle through its last argument.
short SIInterface::SI_OpenFile(MM_Object*, const char*, FI_FileMode, void**) { return 0; }
// Closing answers -1, while the other file entries answer 0.
int SIInterface::SI_CloseFile(MM_Object*, void*) { return -1; }
long SIInterface::SI_ReadFile(MM_Object*, void*, unsigned char*, unsigned long) { return 0; }
long SIInterface::SI_GetFileSize(MM_Object*, void*) { return 0; }
short SIInterface::SI_SeekFile(MM_Object*, void*, long, unsigned short) { return 0; }
// Neither conversion writes anything into its return string.
short SIInterface::SI_ConvertCStringToUTF16String(MM_Object*, const char*, FI_ReturnString*) { return 0; }
short SIInterface::SI_ConvertUTF16StringToCString(MM_Object*, const unsigned short*, FI_ReturnString*) { return 0; }
