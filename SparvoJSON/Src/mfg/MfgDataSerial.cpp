// Manufacturing record: the composed serial number and the display component type.
#include "mfg/MfgData.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pxos/FileSystem.h"

namespace {
const char kBoardIdPath[] = "/sys/devices/platform/px1000-gpio/board_id";
const char kPlatformPath[] = "/sys/devices/system/board/platform";
const char kLcdPath[] = "/sys/devices/system/board/lcd_mfg";
// The composed serial has 20 characters inside the 24-byte buffer.
const int kSerialLength = 20;

// The board id file holds a hexadecimal number; -1 when nothing parses.
int ParseBoardId(FILE* file) {
  // At most 10 characters are read, leaving room for the terminator at text[got].
  char text[11] = {0};
  size_t got = fread(text, 1, 10, file);
  text[got] = '\0';
  char* end = nullptr;
  unsigned long value = strtoul(text, &end, 16);
  if (end == text) return -1;
  // Values wider than 32 bits clamp to all ones.
  if (value > 0xFFFFFFFFul) value = 0xFFFFFFFFul;
  return static_cast<int>(static_cast<uint32_t>(value));
}

unsigned int ProductCode(FILE* platform, int boardId) {
  // Without a platform file the board id picks the code: 11 to 13 gives one code, and anything
  // else, including -1, gives the other.
  if (platform == nullptr) return (boardId >= 11 && boardId <= 13) ? 0x1E0001u : 0x170001u;
  char word[32] = {0};
  if (fscanf(platform, "%31s", word) != 1) word[0] = '\0';
  // Only exact words match; an unknown word gives 0, printed below as "000000".
  if (strcmp(word, "TUVA") == 0) return 0x210001u;
  if (strcmp(word, "VESTRIMA") == 0) return 0x220001u;
  return 0;
}
}  // namespace

int CMfgData::GetSerialNumber(char* text) {
  if (text == nullptr) return 1;
  // Clearing all 24 bytes means unread positions hold zeros, which the final pass turns into '0'.
  memset(text, 0, kSerialBufferSize);
  int result = GetSerialNumberRaw(text);
  text[kSerialLength] = '\0';

  char digits[8];
  int boardId = -1;
  if (FILE* file = pxos::Fopen(kBoardIdPath, "r")) {
    boardId = ParseBoardId(file);
    fclose(file);
    // Only the low 5 bits are used: board id 0x2C gives "0C", and an unparsed -1 gives "1F".
    // Without the file, characters 10 and 11 keep the raw serial.
    snprintf(digits, sizeof(digits), "%02X", boardId & 0x1F);
    memcpy(text + 10, digits, 2);  // only the digits: characters 12 on stay
  }
  FILE* platform = pxos::Fopen(kPlatformPath, "r");
  snprintf(digits, sizeof(digits), "%06X", ProductCode(platform, boardId) & 0xFFFFFFu);
  if (platform != nullptr) fclose(platform);
  // Characters 4 to 9 always take the product code, for example "210001".
  memcpy(text + 4, digits, 6);

  for (int i = 0; i < kSerialLength; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Each of the 20 characters becomes an uppercase hex digit; anything else, including zero
    // bytes, becomes '0'.
    text[i] = isxdigit(c) ? static_cast<char>(toupper(c)) : '0';
  }
  // Only the raw field read decides the result; a missing sysfs file never makes it fail.
  return result;
}

int CMfgData::SetSerialNumber(char const* text) {
  if (text == nullptr) return 1;
  // Storing a serial clears the valid flag, and a failure there takes precedence in the return
  // value.
  int result = SetSNValidFlag(false);
  char field[kSerialBufferSize];
  // "ABC" is stored as the three letters, 17 spaces, a zero byte at position 20, and three more
  // spaces.
  size_t length = strnlen(text, sizeof(field));
  memcpy(field, text, length);
  memset(field + length, ' ', sizeof(field) - length);
  field[kSerialLength] = '\0';
  int raw = SetSerialNumberRaw(field);
  return result != 0 ? result : raw;
}

int CMfgData::GetComponentType(int component, char* text, int size) {
  // Only component 1 is handled; everything else returns 16.
  if (component != 1 || text == nullptr || size < 1) return 16;
  FILE* file = pxos::Fopen(kLcdPath, "r");
  if (file == nullptr) {
    perror("Failed to open lcd sysfs entry");
    return 17;
  }
  size_t got = fread(text, 1, static_cast<size_t>(size), file);
  fclose(file);
  // The last byte read is the line end; a full buffer gives it up too, so the text always ends.
  text[got == 0 ? 0 : got - 1] = '\0';
  return 0;
}

int CMfgData::SetComponentType(int component, char const* /*text*/) {
  // Every component returns 16; only component 1 prints the notice.
  if (component == 1) fputs("LCD type is based on ADC readings and can not be set.\n", stderr);
  return 16;
}
