// Test client: recorded operations.
#include "TestClient.h"

// A null text is recorded as "(null)", so every call adds exactly one entry.
void TestClient::Trace(const char* text) { mTraces.emplace_back(text != nullptr ? text : "(null)"); }

// The duration is recorded before the preset answer is returned.
short TestClient::ExtendBacklightDuration(unsigned short duration) {
  mBacklight.push_back(duration);
  return mBacklightAnswer;
}

// Null output pointers are skipped, so callers may ask for one limit only.
void TestClient::GetStorageLimits(unsigned long* first, unsigned long* namespaceQuota) {
  if (first != nullptr) *first = mStorageLimits[0];
  if (namespaceQuota != nullptr) *namespaceQuota = mStorageLimits[1];
}

short TestClient::NotifyError(short code) {
  mErrors.push_back(code);
  return mErrorAnswer;
}

int TestClient::UpdateFrameInterval(unsigned long milliseconds) {
  mFrameIntervals.push_back(milliseconds);
  return mFrameIntervalAnswer;
}

// Every attach is counted, and the latest hub replaces any earlier one.
void TestClient::AttachInterface(SIInterface* hub) {
  ++mAttachCount;
  mHub = hub;
}

void TestClient::GetScreenSize(unsigned short* width, unsigned short* height) {
  if (width != nullptr) *width = mScreenWidth;
  if (height != nullptr) *height = mScreenHeight;
}

void TestClient::SetHighWater(unsigned long total) {
  mHighWaterCalls.push_back(total);
  mHighWater = total;
}
