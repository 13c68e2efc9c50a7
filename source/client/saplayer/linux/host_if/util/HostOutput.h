// The layer's trace output through its SDK debug object (module 0x400, level 5).
#pragma once

void HostOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a failed condition through the SDK debug assertion of a debug object with the
// given module id, in the layer's "assert: <source> @ line <n> (<condition>)" form.
void HostAssert(unsigned short moduleId, const char* condition, const char* source, int line);
