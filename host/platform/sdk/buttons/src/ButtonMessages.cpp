// Button and touch messages and the two event queues.
#include "Plovix/Tessel/ButtonMPI.h"

namespace Plovix {
namespace Tessel {

namespace {
// Each queue listens for one event type; the constructors below pass these one-element arrays with
// count 1.
const unsigned long kButtonTypes[] = {kAllButtonEvents};
const unsigned long kTouchTypes[] = {kAllTouchEvents};
}  // namespace

CButtonMessage::CButtonMessage(const tButtonData2& data) : IEventMessage(kButtonStateChanged), mData(data) {}
// Drops the time; GetButtonState2 keeps it.
tButtonData CButtonMessage::GetButtonState() const { return tButtonData{mData.buttonState, mData.buttonTransition}; }
tButtonData2 CButtonMessage::GetButtonState2() const { return mData; }
// Returns a new heap copy made by the copy constructor, with the time included.
IEventMessage* CButtonMessage::Clone() const { return new CButtonMessage(*this); }

CTouchMessage::CTouchMessage(const tTouchData& data) : IEventMessage(kTouchStateChanged), mData(data) {}
tTouchData CTouchMessage::GetTouchState() const { return mData; }
IEventMessage* CTouchMessage::Clone() const { return new CTouchMessage(*this); }

CButtonEventQueue::CButtonEventQueue() : IEventListener(kButtonTypes, 1) {}

tEventStatus CButtonEventQueue::Notify(const IEventMessage& msg) {
  // A message of another class is left unconsumed (kEventStatusOK), so other listeners still see
  // it; a button message is recorded and consumed.
  const auto* button = dynamic_cast<const CButtonMessage*>(&msg);
  if (button == nullptr) return kEventStatusOK;
  std::lock_guard<std::mutex> g(mLock);
  mQueue.push_back(button->GetButtonState2());
  return kEventStatusOKConsumed;
}

std::vector<tButtonData2> CButtonEventQueue::GetQueue() {
  std::lock_guard<std::mutex> g(mLock);
  std::vector<tButtonData2> out;
  // Swapping under the lock hands back everything recorded so far and leaves the queue empty, so a
  // record that arrives during the call lands in the next one.
  out.swap(mQueue);
  return out;
}

CTouchEventQueue::CTouchEventQueue() : IEventListener(kTouchTypes, 1) {}

tEventStatus CTouchEventQueue::Notify(const IEventMessage& msg) {
  const auto* touch = dynamic_cast<const CTouchMessage*>(&msg);
  // Same filter as the button queue: only a CTouchMessage is recorded and consumed.
  if (touch == nullptr) return kEventStatusOK;
  std::lock_guard<std::mutex> g(mLock);
  mQueue.push_back(touch->GetTouchState());
  return kEventStatusOKConsumed;
}

std::vector<tTouchData> CTouchEventQueue::GetQueue() {
  std::lock_guard<std::mutex> g(mLock);
  std::vector<tTouchData> out;
  out.swap(mQueue);
  return out;
}

}  // namespace Tessel
}  // namespace Plovix
