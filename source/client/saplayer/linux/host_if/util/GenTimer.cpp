// Timer list: add (head or tail), remove, and the tick walk.
#include "util/GenTimer.h"

void GenTimer::AddTimer(GenTimerListener* client, int timerClass) {
  if (client == nullptr) return;
  RemoveTimer(client);  // never listed twice
  if (timerClass == 2) {
    client->mNext = mHead;
    mHead = client;
    return;
  }
  GenTimerListener** link = &mHead;
  while (*link != nullptr) link = &(*link)->mNext;
  *link = client;
}

void GenTimer::RemoveTimer(GenTimerListener* client) {
  if (client == nullptr) return;
  for (GenTimerListener** link = &mHead; *link != nullptr; link = &(*link)->mNext) {
    if (*link == client) {
      *link = client->mNext;
      break;
    }
  }
  client->mNext = nullptr;
}

int GenTimer::TimerIsAdded(const GenTimerListener& client) const {
  for (const GenTimerListener* c = mHead; c != nullptr; c = c->mNext) {
    if (c == &client) return 1;
  }
  return 0;
}

// The next client is read only after the current one's tick: a client that removes itself
// during its tick (its link cleared) ends the walk for this tick.
void GenTimer::doTick(unsigned long value) {
  GenTimerListener* client = mHead;
  while (client != nullptr) {
    client->TimerTick(value);
    client = client->mNext;
  }
}
