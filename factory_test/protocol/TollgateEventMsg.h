// CTollgateEventMsg: the end-of-test message a test posts when it ends.
#pragma once
#include <cstdint>
#include "Plovix/Tessel/EventMPI.h"

class CTollgateEventMsg : public Plovix::Tessel::IEventMessage {
 public:
  CTollgateEventMsg();
  ~CTollgateEventMsg() override;
  // The whole message on the device: type and two words.
  unsigned long GetSizeInBytes() const;
  Plovix::Tessel::IEventMessage* Clone() const override;

  uint32_t data1() const { return mData1; }
  uint32_t data2() const { return mData2; }

 private:
  uint32_t mData1;  // 1
  uint32_t mData2;  // 2
};
