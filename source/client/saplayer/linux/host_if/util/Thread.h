// Base of objects that run a body in a POSIX thread of their own; subclasses start the thread.
#pragma once

class Thread {
 public:
  // Start routine for pthread_create: runs self->Run(); null does nothing.
  static void* ThreadMain(void* self);

  virtual void dummy() {}
  virtual void dummy1() {}
  virtual void dummy2() {}
  virtual void dummy3() {}
  virtual void dummy4() {}
  virtual void Run() = 0;

 protected:
  Thread() = default;
  ~Thread() = default;  // subclasses own their lifetime
};
