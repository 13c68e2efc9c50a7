// Uses the installed data library and an SDK stand-in service: parses a document, writes it
// back, and reads the platform name.
#include <cstdio>

#include <Plovix/Tessel/Platform.h>
#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonWriter.h>

int main() {
  OZM::Value root;
  OZM::Reader reader;
  if (!reader.parse("{\"b\": [1, 2], \"a\": \"x\"}", root)) return 1;
  OZM::FastWriter writer;
  const Glib::ustring text = writer.write(root);
  if (root["b"][1].asInt() != 2 || Plovix::Tessel::GetPlatformName().empty()) return 1;
  printf("consumer: %s", text.c_str());
  return 0;
}
