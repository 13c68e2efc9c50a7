// The SDK's button and touch event queues, reporting every event they are given as consumed.
#pragma once
#include "Plovix/Tessel/ButtonMPI.h"

namespace Plovix {
namespace Tessel {

class CButtonEventQueue2 : public CButtonEventQueue {
 public:
  tEventStatus Notify(const IEventMessage& msg) override;
};

class CTouchEventQueue2 : public CTouchEventQueue {
 public:
  tEventStatus Notify(const IEventMessage& msg) override;
};

}  // namespace Tessel
}  // namespace Plovix
