// The test player's string sink: records what the layer hands it, 8-bit or UTF-16.
#pragma once
#include <string>
#include <vector>

#include "SIPlayerInterface.h"

struct TestSink {
  FI_ReturnString mSink;                   // first: the layer passes this record back to its operations
  std::vector<std::string> mTexts;         // 8-bit deliveries
  std::vector<std::u16string> mWideTexts;  // UTF-16 deliveries
  std::vector<int> mWideSecondArguments;

  TestSink() : mSink{SetFromCString, SetFromUTF16} {}
  FI_ReturnString* get() { return &mSink; }

  static void SetFromCString(FI_ReturnString* self, const char* text) {
    reinterpret_cast<TestSink*>(self)->mTexts.emplace_back(text != nullptr ? text : "(null)");
  }
  static void SetFromUTF16(FI_ReturnString* self, const unsigned short* text, int second) {
    std::u16string s;
    for (; text != nullptr && *text != 0; ++text) s.push_back(static_cast<char16_t>(*text));
    reinterpret_cast<TestSink*>(self)->mWideTexts.push_back(s);
    reinterpret_cast<TestSink*>(self)->mWideSecondArguments.push_back(second);
  }
};
