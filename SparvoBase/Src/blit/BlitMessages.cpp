// The blit buffer's assertion texts.
#include "internal/BlitMessages.h"

#include <SparvoJSON/BaseUtils.h>

namespace blit {

// Used as a printf-style format: the %d receives the offending destination format, passed as
// Report's value.
const char kUnsupportedDestination[] = "Unsupported destination PixelFormat used %d";
const char kSourceNot8888[] =
    "BlitBuffer does not support blitting FROM a source buffer that isn't kPixelFormatARGB8888";
const char kDimensionsDiffer[] = "The destination buffer must have the same pixel dimentions as the source rect\n";
const char kDestinationNot8888[] = "The destination format must be kPixelFormatARGB8888\n";
const char kUnsupportedSource[] = "Unsupported source PixelFormat used";
// The four below guard reads and writes that would leave a buffer.
const char kSourceRectOutside[] = "The source rect must lie inside the source buffer\n";
const char kSameFormatMismatch[] = "A plain copy needs buffers of the same width, height and pitch\n";
// Reported by preMixWithBuffer when a given mask differs from this buffer in format, width, height
// or pitch, or has no pixels.
const char kMaskMismatch[] = "The mask must be a kPixelFormatARGB8888 buffer of the same size and pitch\n";
const char kBufferTooLarge[] = "CBlitBuffer::createNew: the size cannot be held\n";

// Hands the text and value to the shared Assert with a false condition; texts without a conversion
// leave value unused.
void Report(const char* file, int line, const char* format, int value) {
  BaseUtils::Instance()->Assert(0, file, line, format, value);
}

}  // namespace blit
