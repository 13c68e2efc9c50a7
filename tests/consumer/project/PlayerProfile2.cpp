// Uses the installed outside profile library by the header name the plug-in includes: links
// the grade range calls without touching any profile.
#include <cstdio>

#include <PlayerProfile2.h>

int main() {
  bool (CPlayerProfile2::*get)(tGradeRange&) = &CPlayerProfile2::GetGradeRange;
  bool (CPlayerProfile2::*set)(int32_t, int32_t) = &CPlayerProfile2::SetGradeRange;
  if (get == nullptr || set == nullptr) return 1;
  printf("consumer: PlayerProfile2 linked\n");
  return 0;
}
