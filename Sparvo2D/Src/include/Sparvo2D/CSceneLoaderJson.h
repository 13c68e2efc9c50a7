// CSceneLoaderJson: builds billboards, sprites, sprite cels, actors and avatar pieces from
// JSON scene documents. Objects are shared by ID: each kind numbers its objects from 0 in
// order of first appearance, and an element that repeats an ID stands for that object.
#pragma once
#include <vector>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/Avatar2DElement.h>
#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CBillboard.h>
#include <Sparvo2D/CSprite.h>

namespace OZM {
class Value;
}
class CTextureSheet;

class SPARVO2D_API CSceneLoaderJson {
 public:
  // The loader shares every element it made with the caller for its own lifetime.
  CSceneLoaderJson();
  virtual ~CSceneLoaderJson();

  // Used by the elements parsed after; both stay the caller's and must outlive the loading.
  void setCostume(AvatarCostume* costume);
  void setTextureSheet(CTextureSheet* sheet);
  void setDefaultPath(Glib::ustring path);  // the scene's folder, ending in "/"

  // The top-level elements in document order; an actor that repeats a top-level actor's ID
  // is a copy of it with its own transform.
  std::vector<boost::shared_ptr<CGraphicElement>> parseJsonFile(char* path);
  // One element object; empty for an "ElementType" outside 0 to 5.
  boost::shared_ptr<CGraphicElement> parseJsonValue(const OZM::Value& value);
  boost::shared_ptr<CBillboard> parseBillboard(const OZM::Value& value);
  boost::shared_ptr<CSprite> parseSprite(const OZM::Value& value);
  boost::shared_ptr<CSpriteCel> parseSpriteCel(const OZM::Value& value);
  boost::shared_ptr<CActor2D> parseActor2D(const OZM::Value& value);
  boost::shared_ptr<Avatar2DPiece> parseAvatarPiece(const OZM::Value& value);
  void parseGraphicElementPortion(const OZM::Value& value, CGraphicElement* element);
  // The transform, then the children attached in order (children of unknown kinds skipped).
  void parseSpritePortion(const OZM::Value& value, CSprite* sprite);

  std::vector<boost::shared_ptr<CActor2D>> mSceneActors;

 private:
  friend class CActor2D;
  // Every entry below refuses a load that runs out of memory: the outermost one running puts
  // the ID lists back as they were and returns its empty result.
  template <typename R, typename F>
  R refusingNoMemory(const char* where, F body);
  // For a caller that refuses the whole load itself: lack of memory reaches it as an exception.
  void leaveNoMemoryToCaller() { mEntered = 1; }

  // The ID rule: true with the object already made for the element's ID; else the index the
  // new object gets (after the reports and the log of an unexpected ID).
  template <typename T>
  bool known(const OZM::Value& value, std::vector<boost::shared_ptr<T>>& list, const char* kind,
             boost::shared_ptr<T>& found);

  AvatarCostume* mCostume;
  CTextureSheet* mTextureSheet;
  Glib::ustring mDefaultPath;
  std::vector<boost::shared_ptr<CBillboard>> mBillboards;
  std::vector<boost::shared_ptr<CSprite>> mSprites;
  std::vector<boost::shared_ptr<CSpriteCel>> mSpriteCels;
  std::vector<boost::shared_ptr<CActor2D>> mActors;
  std::vector<boost::shared_ptr<Avatar2DPiece>> mAvatarPieces;
  int mEntered;  // entries running
};
