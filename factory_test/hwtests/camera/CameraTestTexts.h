// The camera test's fixed texts, shared by its source files.
#pragma once

extern const char kAppVersion[];
extern const char kTestResultFile[];
extern const char kCriticalSeparator[];
extern const char kHeaderSeparator[];
extern const char kErr_OutOfMemory[];
extern const char kRGBDataLogHeader_0[];
extern const char kRGBDataLogHeader_C[];
extern const char* const kTargetColorName[3];
extern const char* const kContentColorName[3];
