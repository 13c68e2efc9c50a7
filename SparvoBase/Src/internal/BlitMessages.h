// The blit buffer's assertion texts and its report helper.
#pragma once

namespace blit {

extern const char kUnsupportedDestination[];  // takes the format value
extern const char kSourceNot8888[];
extern const char kDimensionsDiffer[];
extern const char kDestinationNot8888[];
extern const char kUnsupportedSource[];
extern const char kSourceRectOutside[];
extern const char kSameFormatMismatch[];
extern const char kMaskMismatch[];
extern const char kBufferTooLarge[];

// Reports a broken rule through the data library's assertion (the caller then draws nothing).
void Report(const char* file, int line, const char* format, int value = 0);

}  // namespace blit

#define BLIT_REPORT(...) blit::Report(__FILE__, __LINE__, __VA_ARGS__)
