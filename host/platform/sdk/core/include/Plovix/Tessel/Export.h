// Symbol export for the SDK stand-in.
#pragma once
#define TESSEL_API __attribute__((visibility("default")))
