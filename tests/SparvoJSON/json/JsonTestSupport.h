// Helpers shared by the JSON tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/JsonWriter.h>
#include "Plovix/Tessel/Host/CoreControl.h"

namespace jsontest {

// The messages of the reports made since the last call (the " (line ...)" suffix removed).
inline std::vector<std::string> TakeReports() {
  std::vector<std::string> messages;
  for (const std::string& text : Plovix::Tessel::Host::CapturedAsserts()) {
    size_t suffix = text.rfind(" (line ");
    messages.push_back(suffix == std::string::npos ? text : text.substr(0, suffix));
  }
  Plovix::Tessel::Host::ClearCapturedAsserts();
  return messages;
}

inline std::string Compact(const OZM::Value& value) { return OZM::FastWriter().write(value).raw(); }

// Parses text (bytes, NULs included); the compact form of the result, or "FAIL: " + messages.
inline std::string ParseToCompact(const std::string& text) {
  OZM::Reader reader;
  OZM::Value root;
  if (!reader.parse(text.data(), text.data() + text.size(), root)) {
    return "FAIL: " + reader.getFormatedErrorMessages().raw();
  }
  return Compact(root);
}

// Parses text that must be well formed; a failure is reported with the text and the messages.
inline OZM::Value Parse(const std::string& text) {
  OZM::Reader reader;
  OZM::Value root;
  EXPECT_TRUE(reader.parse(text, root)) << text << "\n" << reader.getFormatedErrorMessages();
  return root;
}

// Runs body on a thread of its own: the pieces a thread keeps for its next parse go with it, so
// a test that reads and frees large documents there leaves later tests without them.
template <typename Body>
void OnOwnThread(Body body) {
  std::thread(body).join();
}

}  // namespace jsontest
