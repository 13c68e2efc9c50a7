// USB device service stand-in: a settable state and recorded watchdog periods.
#include "Plovix/Tessel/USBDeviceMPI.h"

#include <mutex>

#include "Plovix/Tessel/Host/USBControl.h"

namespace Plovix {
namespace Tessel {

namespace {
std::mutex gLock;
// All three words are zero at start and after ResetUSB; gLock guards this state and the list of
// watchdog calls.
tUSBDeviceData gState = {0, 0, 0};
std::vector<unsigned long>& WatchdogCalls() {
  static auto* calls = new std::vector<unsigned long>;
  return *calls;
}
}  // namespace

CUSBDeviceMessage::CUSBDeviceMessage(const tUSBDeviceData& data) : IEventMessage(kUSBDeviceStateChange), mData(data) {}
tUSBDeviceData CUSBDeviceMessage::GetUSBDeviceState() const { return mData; }
IEventMessage* CUSBDeviceMessage::Clone() const { return new CUSBDeviceMessage(*this); }

CUSBDeviceMPI::CUSBDeviceMPI() {}
CUSBDeviceMPI::~CUSBDeviceMPI() {}
tUSBDeviceData CUSBDeviceMPI::GetUSBDeviceState() const {
  std::lock_guard<std::mutex> g(gLock);
  return gState;
}
tErrType CUSBDeviceMPI::SetUSBDeviceWatchdog(unsigned long seconds) {
  std::lock_guard<std::mutex> g(gLock);
  // Only recorded for USBWatchdogCalls, and it always reports kNoErr.
  WatchdogCalls().push_back(seconds);
  return kNoErr;
}
tErrType CUSBDeviceMPI::RegisterEventListener(const IEventListener* listener) {
  return CEventMPI().RegisterEventListener(listener, kPriorityNormal);
}
tErrType CUSBDeviceMPI::UnregisterEventListener(const IEventListener* listener) {
  return CEventMPI().UnregisterEventListener(listener);
}

namespace Host {
void SetUSBState(unsigned long word0, unsigned long word2) {
  std::lock_guard<std::mutex> g(gLock);
  // Word 1 is always 0; only words 0 and 2 can be set.
  gState = tUSBDeviceData{word0, 0, word2};
}
void InjectUSB(unsigned long word0, unsigned long word2, When when) {
  // [=] copies both words so that the callback can run after InjectUSB returns; it goes through
  // SetUSBState, so it takes the lock.
  Inject(CUSBDeviceMessage(tUSBDeviceData{word0, 0, word2}), when, [=] { SetUSBState(word0, word2); });
}
std::vector<unsigned long> USBWatchdogCalls() {
  std::lock_guard<std::mutex> g(gLock);
  return WatchdogCalls();
}
void ResetUSB() {
  std::lock_guard<std::mutex> g(gLock);
  // The state returns to all zeros and the recorded watchdog periods are dropped.
  gState = tUSBDeviceData{0, 0, 0};
  WatchdogCalls().clear();
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
