// Uses the installed platform layer of the media player: its text conversions and case maps.
#include <cstdio>
#include <cstring>

#include <hostif/HostIfExports.h>

int main() {
  unsigned short wide[4] = {};
  if (cstrToutf("abc", 3, wide) != 3 || wide[2] != 'c' || wide[3] != 0) return 1;
  char* narrow = utfTocstr(wide);
  const bool same = narrow != nullptr && strcmp(narrow, "abc") == 0;
  delete[] narrow;
  if (!same || ('a' ^ g_toupper_map['a']) != 'A') return 1;
  printf("consumer: hostif\n");
  return 0;
}
