// Queues that keep the events they collect from the listeners after them.
#include "internal/EventQueue2.h"

namespace Plovix {
namespace Tessel {

tEventStatus CButtonEventQueue2::Notify(const IEventMessage& msg) {
  CButtonEventQueue::Notify(msg);
  return kEventStatusOKConsumed;
}

tEventStatus CTouchEventQueue2::Notify(const IEventMessage& msg) {
  CTouchEventQueue::Notify(msg);
  return kEventStatusOKConsumed;
}

}  // namespace Tessel
}  // namespace Plovix
