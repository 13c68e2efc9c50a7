// PX.JSON.load within a bound on the script values it makes: a document whose values would
// take more than 512 MiB is refused as a file that fails to load, with a warning, before any
// value is made; the JSON benchmark's documents, the largest real ones, load as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <SparvoJSON/JsonReader.h>
#include "../../common/AddressSpaceLimit.h"
#include "../../common/JsonDocuments.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace pxjsonbound {
const std::string kFile = "/PX/Bulk/Data/doc.json";

// The sanitizers' own mappings pass any limit on the address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

std::string Repeat(const std::string& item, size_t bytes) {
  std::string text = "[" + item;
  while (text.size() < bytes) text += "," + item;
  return text + "]";
}

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (; *text != '\0'; ++text) {
    if (*text == '"' || *text == '\\') out += '\\';
    out += *text;
  }
  return out + "\"";
}

// The script host's description of the value PX.JSON.load makes of `v`: members in key order,
// an unsigned number as the int of the same 32 bits, a real to 17 digits.
std::string Described(const OZM::Value& v) {
  char number[64];
  switch (v.type()) {
    case OZM::intValue: return std::to_string(v.asInt());
    case OZM::uintValue: return std::to_string(static_cast<int>(v.asUInt()));
    case OZM::realValue: std::snprintf(number, sizeof number, "%.17g", v.asDouble()); return number;
    case OZM::stringValue: return Quoted(v.asCString());
    case OZM::booleanValue: return v.asBool() ? "true" : "false";
    case OZM::arrayValue: {
      std::string out = "[";
      for (unsigned i = 0; i < v.size(); ++i) out += (i ? "," : "") + Described(v[i]);
      return out + "]";
    }
    case OZM::objectValue: {
      std::string out = "{";
      for (const auto& member : v.asMap()) {
        out += (out.size() > 1 ? "," : "") + Quoted(member.first.c_str()) + ":" + Described(member.second);
      }
      return out + "}";
    }
    default: return "null";
  }
}

// Loads each document (item repeated to `bytes`) under the limit; what went wrong.
std::string RefusedUnderALimit(pxscript::ScriptHost& host) {
  std::string diff;
  if (!kSanitized && !pxtest::LimitAddressSpace(size_t(512) << 20)) diff += "no limit set\n";
  struct Case {
    const char* item;
    size_t bytes;
  } cases[] = {{"{}", size_t(11) << 20}, {"{\"a\":1}", size_t(21) << 20}, {"0", size_t(8) << 20}};
  for (const Case& c : cases) {
    pxtest::WriteFile(kFile, Repeat(c.item, c.bytes));
    const HostCounts before = CountsOf(host);
    Plovix::Tessel::Host::ClearCapturedDebug();
    void* result = host.Call("PX.JSON", "load", {host.String(kFile)});
    const std::string text = host.Describe(result);
    host.Release(result);
    if (text != "<bad-argument>") diff += std::string(c.item) + ": " + text.substr(0, 40) + "\n";
    if (!(CountsOf(host) == before)) diff += std::string(c.item) + ": values left in the host\n";
    const std::string warning =
        "WARNING:  PX_JSON::load( " + kFile + " ): its script values would take more than 536870912 bytes\n";
    if (Plovix::Tessel::Host::CapturedDebugText().find(warning) == std::string::npos) {
      diff += std::string(c.item) + ": no warning\n";
    }
  }
  pxtest::WriteFile(kFile, "[{\"a\":1},{}]");
  void* result = host.Call("PX.JSON", "load", {host.String(kFile)});
  if (host.Describe(result) != "[{\"a\":1},{}]") diff += "small: " + host.Describe(result) + "\n";
  host.Release(result);
  return diff;
}
}  // namespace pxjsonbound

// 11 MiB of empty objects made 3.84 million script objects (+1.5 GB and half a minute), 21 MiB
// of one-member objects +1.84 GB, and zeros some 150 bytes each (8 MiB of them: the most the
// parse's bound lets through is near 12). Each is refused, with nothing of it left in the host,
// in a child whose address space ends 512 MiB above what it holds before the load (the parse
// takes up to 256 MiB of that). A small document loads after them.
TEST_F(PluginTest, JsonLoadRefusesValuesPastTheBound) {
  EXPECT_EXIT(
      {
        const std::string diff = pxjsonbound::RefusedUnderALimit(host);
        fputs(diff.c_str(), stderr);
        std::exit(diff.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The JSON benchmark's documents (files like the device's, a scene, numbers, texts, scene-like
// records of 1 KiB to 16 MiB, objects of 10 to 300,000 members) become the same script values.
TEST_F(PluginTest, JsonLoadOfTheBenchmarkDocumentsGivesTheirValues) {
  std::vector<std::string> documents = jsondocs::DeviceFiles();
  for (const std::string& text : {jsondocs::Scene(), jsondocs::Numbers(), jsondocs::Texts()}) documents.push_back(text);
  for (int shift : {0, 4, 8, 12, 14}) documents.push_back(jsondocs::SceneOf(size_t(1024) << shift));
  for (int count : {10, 1000, 10000, 100000, 300000}) documents.push_back(jsondocs::ObjectOf(count));
  for (const std::string& text : documents) {
    OZM::Reader reader;
    OZM::Value parsed;
    ASSERT_TRUE(reader.parse(text, parsed)) << text.substr(0, 60);
    pxtest::WriteFile(pxjsonbound::kFile, text);
    void* result = host.Call("PX.JSON", "load", {host.String(pxjsonbound::kFile)});
    const std::string described = host.Describe(result);
    host.Release(result);
    ASSERT_EQ(pxjsonbound::Described(parsed), described) << text.size() << " bytes: " << text.substr(0, 60);
  }
  EXPECT_EQ(0u, host.LiveObjects());
}
