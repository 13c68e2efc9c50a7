// Export mark of libtg4: only what carries TG4_API is visible outside the library.
#pragma once

#define TG4_API __attribute__((visibility("default")))
