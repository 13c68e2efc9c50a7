// SDK USB device service: the device-port state, its change message and the USB watchdog.
#pragma once
#include "Plovix/Tessel/EventMPI.h"

namespace Plovix {
namespace Tessel {

// State bits of word 0.
const unsigned long kUSBDeviceConnected = 0x01;
const unsigned long kUSBDeviceEnabled = 0x02;
const unsigned long kUSBDeviceTransfer = 0x04;
const unsigned long kUSBDeviceError = 0x08;
const unsigned long kUSBDeviceFWReset = 0x10;
const unsigned long kUSBDeviceRTCSet = 0x20;
const unsigned long kUSBDeviceVideo = 0x80;

struct tUSBDeviceData {
  unsigned long USBDeviceState;     // word 0: the state bits
  unsigned long USBDeviceSupports;  // word 1
  unsigned long USBDeviceDriver;    // word 2: a second mask
};

class TESSEL_API CUSBDeviceMessage : public IEventMessage {
 public:
  explicit CUSBDeviceMessage(const tUSBDeviceData& data);
  tUSBDeviceData GetUSBDeviceState() const;
  IEventMessage* Clone() const override;

 private:
  tUSBDeviceData mData;
};

class TESSEL_API CUSBDeviceMPI {
 public:
  CUSBDeviceMPI();
  ~CUSBDeviceMPI();
  tUSBDeviceData GetUSBDeviceState() const;
  tErrType SetUSBDeviceWatchdog(unsigned long seconds);
  // USB messages (by the listener's own types) reach the listener.
  tErrType RegisterEventListener(const IEventListener* listener);
  tErrType UnregisterEventListener(const IEventListener* listener);
};

}  // namespace Tessel
}  // namespace Plovix
