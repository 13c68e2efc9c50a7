// Socket table entries.
#include "library/SIInterface.h"
#include "socket/SocketHandler.h"

namespace {
// Looks up the movie's hub and returns its socket handler. It returns null when the movie has no
// hub, and every entry below goes through it.
SocketHandler* Handler(MM_Object* movie) {
  SIInterface* hub = SIInterface::FromMovie(movie);
  return hub != nullptr ? hub->mSocketHandler : nullptr;
}
}  // namespace

short SIInterface::SI_OpenSocket(MM_Object* movie, FI_SocketConnectionInfo* info, const FI_PlayerEventInfo*) {
  Trace(movie, "\n\nSI_OpenSocket\r\n");
  SocketHandler* handler = Handler(movie);
  // A missing handler or missing connection info reports 0 without reaching the handler.
  if (handler == nullptr || info == nullptr) return 0;
  // The handler's result is narrowed to short and passed back unchanged.
  return static_cast<short>(handler->OpenSocket(info));
}

short SIInterface::SI_CloseSocket(MM_Object* movie, unsigned long handle) {
  Trace(movie, "SI_CloseSocket\r\n");
  SocketHandler* handler = Handler(movie);
  // The handle is narrowed to 32 bits. The entry reports 1 even when there is no handler to close
  // it.
  if (handler != nullptr) handler->CloseSocket(static_cast<uint32_t>(handle));
  return 1;
}

short SIInterface::SI_SocketSend(MM_Object* movie, unsigned long handle, FI_NetworkBufferInfo* buffer) {
  Trace(movie, "SI_SocketSend\r\n");
  SocketHandler* handler = Handler(movie);
  if (handler == nullptr || buffer == nullptr) return 0;
  return static_cast<short>(handler->SendData(static_cast<uint32_t>(handle), buffer->mData, buffer->mCount));
}
