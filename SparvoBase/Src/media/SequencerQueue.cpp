// The sequencer's list of pending steps.
#include <SparvoBase/Sequencer.h>

#include <cstdint>

// Copies every node in order into a fresh chain; the copies share the source nodes' callback and
// data pointers.
CSequencer::QueueClass::QueueClass(const QueueClass& other) {
  for (const Node* n = other.mHead; n != nullptr; n = n->next) {
    Node* copy = new Node(*n);
    copy->next = nullptr;
    (mTail != nullptr ? mTail->next : mHead) = copy;
    mTail = copy;
  }
}

CSequencer::QueueClass::~QueueClass() { Clear(); }

// first points at the kind's payload (name, function pointer or milliseconds) and is copied out;
// null leaves the default. Only audio and callback steps keep second. The node joins at the tail.
void CSequencer::QueueClass::Enqueue(ElemType kind, const void* first, const void* second) {
  Node* node = new Node{kind, Glib::ustring(), nullptr, nullptr, 0, nullptr};
  switch (kind) {
    case kAudio:
      if (first != nullptr) node->name = *static_cast<const Glib::ustring*>(first);
      node->data = second;
      break;
    case kCallback:
      if (first != nullptr) node->function = *static_cast<const tCallback*>(first);
      node->data = second;
      break;
    case kPause:
      if (first != nullptr) node->ms = *static_cast<const int*>(first);
      break;
  }
  (mTail != nullptr ? mTail->next : mHead) = node;
  mTail = node;
}

// Unlinks the head and hands it to the caller, who deletes it; a list left empty also drops its
// tail.
CSequencer::QueueClass::Node* CSequencer::QueueClass::Dequeue() {
  Node* node = mHead;
  if (node == nullptr) return nullptr;
  mHead = node->next;
  if (mHead == nullptr) mTail = nullptr;
  node->next = nullptr;
  return node;
}

void CSequencer::QueueClass::Clear() {
  while (Node* node = Dequeue()) delete node;
}
