// The exported ASCII case tables: a byte XOR its entry changes case; only letters have 0x20.
#include <hostif/HostIfExports.h>

// One table from one rule, filled at compile time: 0x20 for the 26 letters from `first` on.
#define CASE_BIT(c, first) ((c) >= (first) && (c) < (first) + 26 ? 0x20 : 0)
#define CASE_4(c, f) CASE_BIT(c, f), CASE_BIT((c) + 1, f), CASE_BIT((c) + 2, f), CASE_BIT((c) + 3, f)
#define CASE_16(c, f) CASE_4(c, f), CASE_4((c) + 4, f), CASE_4((c) + 8, f), CASE_4((c) + 12, f)
#define CASE_64(c, f) CASE_16(c, f), CASE_16((c) + 16, f), CASE_16((c) + 32, f), CASE_16((c) + 48, f)
#define CASE_TABLE(f) CASE_64(0, f), CASE_64(64, f), CASE_64(128, f), CASE_64(192, f)

// Upper case: 0x20 at 'a' to 'z'.
unsigned char g_toupper_map[256] = {CASE_TABLE('a')};

// Lower case: 0x20 at 'A' to 'Z'.
unsigned char g_tolower_map[256] = {CASE_TABLE('A')};

#undef CASE_TABLE
#undef CASE_64
#undef CASE_16
#undef CASE_4
#undef CASE_BIT
