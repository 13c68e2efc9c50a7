// The game-state stack (see GameStateHandler.h).
#include <SparvoBase/GameStateHandler.h>

CGameStateHandler::CGameStateHandler()
    : mRunning(true), mUpdating(true), mPendingKind(kPendingNone), mPendingState(nullptr), mPendingData(nullptr) {}

CGameStateHandler::~CGameStateHandler() {
  while (!mStates.empty()) {
    mStates.back()->Exit();
    mStates.pop_back();
  }
}

// Request, Suspend and Resume only record a change, which Update applies after the top state's
// update, so a state may ask for a change from its own Update. A second call in the same turn
// replaces the first.
void CGameStateHandler::Request(CGameStateBase* state, void* data) {
  mPendingKind = kPendingRequest;
  mPendingState = state;
  mPendingData = data;
}

void CGameStateHandler::Suspend(CGameStateBase* state, void* data) {
  mPendingKind = kPendingSuspend;
  mPendingState = state;
  mPendingData = data;
}

void CGameStateHandler::Resume() {
  mPendingKind = kPendingResume;
  mPendingState = nullptr;
  mPendingData = nullptr;
}

// Only the top state updates, and only while mUpdating holds.
void CGameStateHandler::Update() {
  if (mUpdating && !mStates.empty()) mStates.back()->Update(this);
  switch (mPendingKind) {
    case kPendingRequest: DoRequest(); break;
    case kPendingSuspend: DoSuspend(); break;
    case kPendingResume: DoResume(); break;
    default: break;
  }
  mPendingKind = kPendingNone;
  mPendingState = nullptr;
  mPendingData = nullptr;
}

// Always answers 1.
int CGameStateHandler::Run() {
  if (mRunning) Update();
  return 1;
}

// Replaces the top state: it exits and is popped, then the new one is pushed and entered; a null
// state just pops.
void CGameStateHandler::DoRequest() {
  if (!mStates.empty()) {
    mStates.back()->Exit();
    mStates.pop_back();
  }
  if (mPendingState != nullptr) {
    mStates.push_back(mPendingState);
    mPendingState->Enter(mPendingData);
  }
}

// The top state is suspended but stays below the new one.
void CGameStateHandler::DoSuspend() {
  if (!mStates.empty()) mStates.back()->Suspend();
  if (mPendingState != nullptr) {
    mStates.push_back(mPendingState);
    mPendingState->Enter(mPendingData);
  }
}

// Pops the top state and resumes the one below; on an empty stack nothing happens.
void CGameStateHandler::DoResume() {
  if (mStates.empty()) return;
  mStates.back()->Exit();
  mStates.pop_back();
  if (!mStates.empty()) mStates.back()->Resume();
}
