// The actor base and the actor manager.
#include <Sparvo2D/CBaseActor.h>

CBaseActor::CBaseActor()
    : mTimeInFrame(0), mUpdateFunction(nullptr), mTriggerFunction(nullptr), mAnimationDoneFunction(nullptr) {}

CBaseActor::~CBaseActor() = default;

void CBaseActor::setUpdateFunction(tActorUpdateFunction f) { mUpdateFunction = f; }
void CBaseActor::setTriggerFunction(tActorTriggerFunction f) { mTriggerFunction = f; }
void CBaseActor::setAnimationDoneFunction(tActorAnimationDoneFunction f) { mAnimationDoneFunction = f; }

CActorManager::CActorManager() = default;

bool CActorManager::add(boost::shared_ptr<CBaseActor> actor) {
  if (!actor) return false;
  mActors.push_back(actor);
  return true;
}

bool CActorManager::remove(boost::shared_ptr<CBaseActor> actor) {
  mActors.remove(actor);
  return true;
}

// Both walk a copy: a hook may add or remove actors while the walk goes on.
void CActorManager::update(int ms) {
  const std::list<boost::shared_ptr<CBaseActor>> actors = mActors;
  for (const auto& actor : actors) actor->update(ms);
}

void CActorManager::draw() {
  const std::list<boost::shared_ptr<CBaseActor>> actors = mActors;
  for (const auto& actor : actors) actor->draw();
}

void CActorManager::removeAll() {}
