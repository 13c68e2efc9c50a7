// A fault the AddressSanitizer tree must stop in a document's memory: a large document's
// values lie in mapped pages that the reader keeps for the next parse once the document is
// freed, where only their poisoning makes a read after the free seen.
#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>
#include <gtest/gtest.h>

#include <string>

namespace {
volatile int gValueRead;
}

TEST(PlantedAddressSanitizer, ReadsAValueOfAFreedLargeDocument) {
  std::string text = "[";
  for (int i = 0; text.size() < 400 * 1024; ++i) {
    text += (i ? ",{\"X\":" : "{\"X\":") + std::to_string(i) + ",\"Name\":\"node\"}";
  }
  text += "]";
  OZM::Reader reader;
  OZM::Value* root = new OZM::Value;
  ASSERT_TRUE(reader.parse(text, *root));
  const OZM::Value& document = *root;
  const OZM::Value& x = document[1000u]["X"];
  ASSERT_EQ(1000, x.asInt());
  delete root;
  gValueRead = x.asInt();
}
