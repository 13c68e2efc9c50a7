// The end-of-test message.
#include "protocol/TollgateEventMsg.h"

#include "protocol/TollgateEvents.h"

// Builds the end-of-test message of type kEndOfTest with fixed words 1 and 2. Clone returns a heap
// copy made by the copy constructor, which the caller owns.
CTollgateEventMsg::CTollgateEventMsg() : IEventMessage(kEndOfTest), mData1(1), mData2(2) {}

CTollgateEventMsg::~CTollgateEventMsg() {}

unsigned long CTollgateEventMsg::GetSizeInBytes() const { return 16; }

Plovix::Tessel::IEventMessage* CTollgateEventMsg::Clone() const { return new CTollgateEventMsg(*this); }
