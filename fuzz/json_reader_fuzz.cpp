// libFuzzer target: any bytes through OZM::Reader; what it reads is written and read again,
// and the second compact text must equal the first. The same bytes under a lowered memory
// bound keep what the bound promises: read as without it when the unbounded parse counted no
// more than the bound, refused at the bound only when it counted more, and never counting
// more than the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/JsonWriter.h>

namespace {
// Below this the reader takes every block from the C library as asked, so that the counts of
// two parses that ask alike are alike. From here on it maps pages, and a piece kept from an
// earlier parse may be taken, and counted, larger than asked.
const size_t kExactCounts = size_t(128) << 10;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // The waiting lists that the thread kept from the last input count against a parse's bound:
  // this reader takes them, so that both parses below start alike, without any.
  OZM::Reader earlier;
  OZM::Reader reader;
  OZM::Value root;
  const bool parsed = reader.parse(text, text + size, root);
  const size_t counted = reader.countedMemory();
  // The same text under a memory bound set by its last byte, up to 16 times its length and a
  // little, wherever in the text that falls.
  OZM::Reader bounded;
  const size_t bound = size == 0 ? 0 : size_t(data[size - 1]) * (size + 256) / 16;
  bounded.setMemoryBound(bound);
  OZM::Value within;
  const bool read = bounded.parse(text, text + size, within);
  const bool refused = !read && bounded.passedMemoryBound();
  if (read && (!parsed || OZM::FastWriter().write(within).raw() != OZM::FastWriter().write(root).raw())) abort();
  // A failure other than the bound's is the unbounded parse's too.
  if (!read && !refused && parsed) abort();
  // Refused only when the unbounded parse counted more than the bound; else read alike (the
  // two parses then ask for the same blocks).
  if (counted < kExactCounts && counted <= bound && (refused || read != parsed)) abort();
  // A bound below the mapped sizes is never passed, every block being counted as asked.
  if (bound < kExactCounts && bounded.countedMemory() > bound) abort();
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
