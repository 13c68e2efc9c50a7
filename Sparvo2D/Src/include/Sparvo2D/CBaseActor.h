// CBaseActor: the base of elements that change over time, with the owner's three hooks.
// CActorManager: a list of actors updated and drawn together.
#pragma once
#include <cstdint>
#include <list>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CGraphicElement.h>

class CBaseActor;
typedef void (*tActorUpdateFunction)(CBaseActor* actor, int ms);
typedef void (*tActorTriggerFunction)(CBaseActor* actor, int argument);
typedef void (*tActorAnimationDoneFunction)(CBaseActor* actor, const Glib::ustring& finished);

class SPARVO2D_API CBaseActor : public CGraphicElement {
 public:
  // No hooks, no time in the frame.
  CBaseActor();
  ~CBaseActor() override;

  // Advances the actor by ms milliseconds.
  virtual void update(int ms) = 0;
  // Hooks run by update, on its thread; null switches one off. The actor does not own them.
  virtual void setUpdateFunction(tActorUpdateFunction f);
  virtual void setTriggerFunction(tActorTriggerFunction f);
  virtual void setAnimationDoneFunction(tActorAnimationDoneFunction f);

 protected:
  int32_t mTimeInFrame;  // milliseconds spent in the current frame
  tActorUpdateFunction mUpdateFunction;
  tActorTriggerFunction mTriggerFunction;
  tActorAnimationDoneFunction mAnimationDoneFunction;
};

class SPARVO2D_API CActorManager {
 public:
  // Empty. Holds a reference to each actor it is given, once per add.
  CActorManager();

  // Empty pointers are refused (false).
  bool add(boost::shared_ptr<CBaseActor> actor);
  // Removes every entry of this actor; true also when there was none.
  bool remove(boost::shared_ptr<CBaseActor> actor);
  // update and draw each actor in list order; drawing itself is CDrawManager::drawAll.
  void update(int ms);
  void draw();
  // Keeps the list as it is.
  void removeAll();

 private:
  std::list<boost::shared_ptr<CBaseActor>> mActors;
};
