/*
 * Closes the held descriptor once and leaves -1 to mark it closed.
 */
#include "EFdWrapper.h"

#include <unistd.h>

void EFdWrapper::Close() {
  if (mFd != -1) ::close(mFd);
  mFd = -1;
}
