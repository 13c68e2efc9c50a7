// Socket entries (not built yet: each answers its failure value).
#include "SIInterface.h"

short SIInterface::SI_OpenSocket(MM_Object*, FI_SocketConnectionInfo*, const FI_PlayerEventInfo*) { return 0; }
short SIInterface::SI_CloseSocket(MM_Object*, unsigned long) { return 0; }
short SIInterface::SI_SocketSend(MM_Object*, unsigned long, FI_NetworkBufferInfo*) { return 0; }
