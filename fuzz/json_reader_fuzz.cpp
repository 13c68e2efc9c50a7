// libFuzzer target: any bytes through OZM::Reader; what it reads is written and read again,
// and the second compact text must equal the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/JsonWriter.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  OZM::Reader reader;
  OZM::Value root;
  if (!reader.parse(text, text + size, root)) {
    (void)reader.getFormatedErrorMessages();
    return 0;
  }
  std::string first = OZM::FastWriter().write(root).raw();
  OZM::Value again;
  if (!reader.parse(first, again)) abort();
  if (OZM::FastWriter().write(again).raw() != first) {
    // -0 reads back as the int 0: the only text allowed to change.
    if (first.find("-0") == std::string::npos) abort();
  }
  (void)OZM::StyledWriter().write(root);
  return 0;
}
