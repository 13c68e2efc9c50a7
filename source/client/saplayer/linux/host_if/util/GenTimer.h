// The timer list the player ticks: every working object of the layer is a client of it.
#pragma once

class GenTimerListener {
 public:
  GenTimerListener() = default;
  virtual ~GenTimerListener() = default;
  virtual void TimerTick(unsigned long value) = 0;

  GenTimerListener* mNext = nullptr;  // next client in the list; null at the tail and when not listed

 private:
  GenTimerListener(const GenTimerListener&) = delete;
  GenTimerListener& operator=(const GenTimerListener&) = delete;
};

// Singly linked, not owning. Used only on the player's thread.
class GenTimer {
 public:
  // Class 2 puts the client at the head; any other class appends it at the tail.
  void AddTimer(GenTimerListener* client, int timerClass);
  void RemoveTimer(GenTimerListener* client);
  int TimerIsAdded(const GenTimerListener& client) const;
  void doTick(unsigned long value);

  GenTimerListener* mHead = nullptr;
};
