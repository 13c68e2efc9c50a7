// The bit reader's record: creation, pointing it at data, and error collection.
#include "BitReader.h"

#include <cstring>

#include "Allocator.h"

int OpenFifo(IAllocator* allocator, fifo_t** result) {
  if (result == nullptr) return 1;
  auto* fifo = static_cast<fifo_t*>(IAllocator_Malloc(allocator, sizeof(fifo_t)));
  *result = fifo;
  if (fifo == nullptr) return 1;
  memset(fifo, 0, sizeof(*fifo));
  return 0;
}

void SetFifoBuffer(fifo_t* fifo, unsigned char* buffer, int size, unsigned long end, unsigned long start) {
  if (fifo == nullptr) return;
  // The reader never reaches past the buffer, whatever end the caller names.
  uint32_t bytes = (buffer == nullptr || size < 0) ? 0 : static_cast<uint32_t>(size);
  if (bytes > kFifoMaxBytes) bytes = kFifoMaxBytes;
  uint64_t limit = static_cast<uint64_t>(bytes) * 8;
  fifo->mpBuffer = buffer;
  fifo->mSize = bytes;
  fifo->mEnd = static_cast<uint32_t>(end < limit ? end : limit);
  fifo->mPos = static_cast<uint32_t>(start < fifo->mEnd ? start : fifo->mEnd);
  fifo->mError = kFifoOk;
}

void CloseFifo(fifo_t* fifo) { IAllocator_Free(fifo); }

int GetLastFifoError(fifo_t* fifo) {
  if (fifo == nullptr) return kFifoOk;
  int error = static_cast<int>(fifo->mError);
  fifo->mError = kFifoOk;
  return error;
}
