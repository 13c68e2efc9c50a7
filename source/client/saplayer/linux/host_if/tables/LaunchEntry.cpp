// Starting a program for the player. 1 when it started, 0 when it could not be executed.
#include <cstddef>
#include <new>
#include <vector>

#include <hostif/HostIfExports.h>
#include "launch/LaunchStart.h"
#include "library/SIInterface.h"
#include "util/StringHelpers.h"

namespace {
// One argument: 8-bit text copied, 16-bit text narrowed, neither read past its length.
char* Argument(const FI_Text* text) {
  if (text == nullptr || text->mChars == nullptr || text->mLength < 0) return nullptr;
  if (text->mEncoding != kFI_EncodingUTF16) return CreateStr(static_cast<const char*>(text->mChars), text->mLength);
  const unsigned short* units = static_cast<const unsigned short*>(text->mChars);
  std::vector<unsigned short> bounded(units, units + text->mLength);
  bounded.push_back(0);
  return utfTocstr(bounded.data());
}

}  // namespace

short SIInterface::SI_Launch(MM_Object* movie, unsigned short count, const FI_Text** texts, FI_PlayerEventInfo*,
                             short) {
  Trace(movie, "SI_Launch\r\n");
  if (count == 0 || texts == nullptr) return 0;
  std::vector<char*> argv(static_cast<size_t>(count) + 1, nullptr);
  for (unsigned short i = 0; i < count; ++i) argv[i] = Argument(texts[i]);
  // A null entry ends the vector there; what follows is freed but not passed.
  short result = argv[0] != nullptr ? static_cast<short>(StartProgram(argv.data())) : 0;
  for (char* a : argv) delete[] a;
  return result;
}
