// The end-of-test message.
#include "protocol/TollgateEventMsg.h"

#include "protocol/TollgateEvents.h"

CTollgateEventMsg::CTollgateEventMsg() : IEventMessage(kEndOfTest), data1_(1), data2_(2) {}

CTollgateEventMsg::~CTollgateEventMsg() {}

unsigned long CTollgateEventMsg::GetSizeInBytes() const { return 16; }

Plovix::Tessel::IEventMessage* CTollgateEventMsg::Clone() const { return new CTollgateEventMsg(*this); }
