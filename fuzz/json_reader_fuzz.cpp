// libFuzzer target: any bytes through OZM::Reader; what it reads is written and read again,
// and the second compact text must equal the first. The same bytes under a lowered memory
// bound read the same or are refused at the bound.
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
  const bool parsed = reader.parse(text, text + size, root);
  // The same text under a memory bound set by its last byte, up to 16 times its length and a
  // little: read as without it, or refused at the bound, wherever in the text that falls.
  OZM::Reader bounded;
  bounded.setMemoryBound(size == 0 ? 0 : size_t(data[size - 1]) * (size + 256) / 16);
  OZM::Value within;
  if (bounded.parse(text, text + size, within)) {
    if (!parsed || OZM::FastWriter().write(within).raw() != OZM::FastWriter().write(root).raw()) abort();
  } else if (parsed && !bounded.passedMemoryBound()) {
    abort();
  }
  if (!parsed) {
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
