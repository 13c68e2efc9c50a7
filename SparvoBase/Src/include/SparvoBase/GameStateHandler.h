// A stack of game states, the title's own classes: each turn the top state is updated, then at
// most one pending change is applied (replace the top, push over it, pop it), so that a state
// may ask for a change from inside its own update. The handler owns no state.
#pragma once
#include <cstdint>
#include <deque>

#include <SparvoBase/SparvoBaseExport.h>

class CGameStateHandler;

class SPARVOBASE_API CGameStateBase {
 public:
  // States are the title's: the handler never deletes one.
  virtual ~CGameStateBase() {}
  // Called by the handler: Suspend when a state is pushed over it, Resume when it is on top again,
  // Enter with the data of the request, Update each turn while on top, Exit before it is popped.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  virtual void Enter(void* data) = 0;
  virtual void Update(CGameStateHandler* handler) = 0;
  virtual void Exit() = 0;
};

class SPARVOBASE_API CGameStateHandler {
 public:
  // Empty and running.
  CGameStateHandler();
  // Exits and pops every state, top first.
  ~CGameStateHandler();

  // Replace the top with the state (none: just pop it).
  void Request(CGameStateBase* state, void* data);
  // Push the state over the top, which is suspended.
  void Suspend(CGameStateBase* state, void* data);
  // Pop the top; the state below is resumed.
  void Resume();
  void Update();
  // Update while running; always 1.
  int Run();

 protected:
  // Apply the pending change; Update calls them after the top's turn.
  void DoRequest();
  void DoSuspend();
  void DoResume();

 private:
  enum { kPendingNone = 0, kPendingRequest = 1, kPendingSuspend = 2, kPendingResume = 3 };

  std::deque<CGameStateBase*> mStates;
  bool mRunning;
  bool mUpdating;
  int32_t mPendingKind;
  CGameStateBase* mPendingState;
  void* mPendingData;
};
