// Image decoding entries (not built yet: each answers its failure value).
#include "SIInterface.h"

short SIInterface::SI_GetImageInfo(MM_Object*, unsigned long, const FI_ImageData*) { return 0; }
short SIInterface::SI_CancelImageRequest(MM_Object*, unsigned long) { return 0; }
