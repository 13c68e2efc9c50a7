// Loading an actor from its JSON document or its dataset.
#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include <Sparvo2D/CSceneLoaderJson.h>
#include <SparvoJSON/JsonFile.h>
#include "actor/ActorAssert.h"
#include "avatar/CostumeLevel.h"
#include "scene/RefusedLoad.h"

#include <new>

// Paths that end in the dataset extension with something before it load as datasets, and all
// others as JSON: "a.dsetBin" goes to loadDset, while ".dsetBin" alone goes to loadJson.
void CActor2D::loadFile(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet) {
  const std::string& ext = CSceneLoaderDset::dsetExtension.raw();
  const std::string& p = path.raw();
  // The path is copied for the call: that copy too may find no memory.
  try {
    if (p.size() > ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0)
      loadDset(path, costume, sheet);
    else
      loadJson(path, costume, sheet);
  } catch (const std::bad_alloc&) { scenememory::ReportRefusedLoad("CActor2D::loadFile", path.c_str()); }
}

// The mark copies the animations (a few entries) rather than the frames, which a load only
// appends to.
CActor2D::tLoadMark CActor2D::markLoad() const {
  // Iterators are stored as keys and looked up again on refusal, because the mark's map is a copy
  // whose entries they do not designate.
  const bool hasLast = mLastAnimationIterator != mAnimationMap.end();
  const bool hasCurrent = mCurrentAnimationIterator != mAnimationMap.end();
  return tLoadMark{mFrames.size(),
                   mAnimationMap,
                   hasLast,
                   hasCurrent,
                   hasLast ? mLastAnimationIterator->first : std::string(),
                   hasCurrent ? mCurrentAnimationIterator->first : std::string(),
                   mCurrentFrame};
}

// Allocates nothing: the refusal must succeed while memory is short.
void CActor2D::refuseLoad(tLoadMark& mark) {
  if (mFrames.size() > mark.frames)
    mFrames.erase(mFrames.begin() + static_cast<std::ptrdiff_t>(mark.frames), mFrames.end());
  // Swapping gives back the marked map without copying it; the map built by the load goes into the
  // mark and is freed with it.
  mAnimationMap.swap(mark.animations);
  // The mark's keys find their entries again because the restored map is the one they were taken
  // from.
  mLastAnimationIterator = mark.hasLast ? mAnimationMap.find(mark.last) : mAnimationMap.end();
  mCurrentAnimationIterator = mark.hasCurrent ? mAnimationMap.find(mark.current) : mAnimationMap.end();
  mCurrentFrame = mark.frame;
}

// A refused load puts back the frames and animations as they were.
void CActor2D::loadJson(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet) {
  // The outer handler catches a failure of the mark itself, which happens before anything changed,
  // and the rethrow after a refusal. Each bad_alloc is therefore reported once and never leaves
  // this call.
  try {
    tLoadMark mark = markLoad();
    try {
      loadJsonFrames(path, costume, sheet);
    } catch (const std::bad_alloc&) {
      refuseLoad(mark);
      throw;
    }
  } catch (const std::bad_alloc&) { scenememory::ReportRefusedLoad("CActor2D::loadJson", path.c_str()); }
}

void CActor2D::loadDset(Glib::ustring path, AvatarCostume* costume, CTextureSheet* sheet) {
  try {
    tLoadMark mark = markLoad();
    try {
      loadDsetFrames(path, costume, sheet);
    } catch (const std::bad_alloc&) {
      refuseLoad(mark);
      throw;
    }
  } catch (const std::bad_alloc&) { scenememory::ReportRefusedLoad("CActor2D::loadDset", path.c_str()); }
}

void CActor2D::loadJsonFrames(const Glib::ustring& path, AvatarCostume* costume, CTextureSheet* sheet) {
  // The document's Animation array gives one frame per entry, and an entry with a Label opens an
  // animation at its frame.
  OZM::CJSonFile document(path, 0);
  document.Load();
  const OZM::Value& root = document.mRoot;
  ACTOR_ASSERT(root.isObject(), "CActor2D::loadJson(char *url) outermost container is not an object\n");
  CSceneLoaderJson loader;
  loader.leaveNoMemoryToCaller();
  loader.setCostume(costume);
  loader.setTextureSheet(sheet);
  loader.setDefaultPath(CostumeFolder(path));
  loader.parseGraphicElementPortion(root, this);
  const bool hasAnimation = root.isObject() && root.isMember("Animation");
  ACTOR_ASSERT(hasAnimation, "CActor2D::loadJson(char *url) no member Animation\n");
  if (!hasAnimation) return;
  const OZM::Value& animation = root["Animation"];
  ACTOR_ASSERT(animation.isArray(), "CActor2D::loadJson(char *url) Animation is not array\n");
  for (unsigned i = 0; animation.isArray() && i < animation.size(); ++i) {
    const OZM::Value& element = animation[i];
    if (element.isObject() && element.isMember("Label")) {
      const OZM::Value& label = element["Label"];
      ACTOR_ASSERT(label.isString(), "CSceneLoaderJson::parseActor2D SpriteCel %d Label is not a string\n",
                   static_cast<int>(i));
      // A Label that is not a string still opens an animation, named by the empty string.
      appendSpriteCelStart(loader.parseSpriteCel(element), label.isString() ? label.asString() : Glib::ustring());
    } else {
      appendSpriteCel(loader.parseSpriteCel(element));
    }
  }
}

void CActor2D::loadDsetFrames(const Glib::ustring& path, AvatarCostume* costume, CTextureSheet* sheet) {
  CSceneLoaderDset loader;
  loader.setCostume(costume);
  loader.setTextureSheet(sheet);
  loader.setDefaultPath(CostumeFolder(path));
  const tDsetActor2D* root = nullptr;
  const tDsetGraphicElement* element = nullptr;
  const tDsetSpriteCel* cels = nullptr;
  uint32_t count = 0;
  // Loading stops after a report when the dataset cannot be loaded or its cel array cannot be
  // read; no frames are appended then.
  const bool loaded = loader.loadActorDataset(path, root) && loader.actorCels(root, element, count, cels);
  ACTOR_ASSERT(loaded, "CActor2D::loadDset could not load dataset file: %s\n", path.c_str());
  if (!loaded) return;
  loader.parseGraphicElementPortion(element, this);
  for (uint32_t i = 0; i < count; ++i) {
    // Cel i lies i × 32 bytes past the first; checkActor in loadActorDataset has already checked
    // the whole array.
    const tDsetSpriteCel* cel = reinterpret_cast<const tDsetSpriteCel*>(reinterpret_cast<const unsigned char*>(cels) +
                                                                        i * CSceneLoaderDset::kSpriteCelSize);
    tActor2DFrameStruct frame;
    loader.parseSpriteCel(cel, frame.duration, frame.enterOperations, frame.exitOperations, frame.chunks);
    Glib::ustring label;
    // A cel whose label cannot be read keeps the empty label and extends the current animation.
    loader.celLabel(cel, label);
    if (!label.empty())
      appendFrameStart(frame, label);
    else
      appendFrame(frame);
  }
}
