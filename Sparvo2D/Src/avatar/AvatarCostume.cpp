// Avatar costumes: the catalogue, its JSON reader, the level-of-detail choice and the dump
// to the debug output.
#include <Sparvo2D/AvatarCostume.h>

#include <algorithm>
#include <vector>

#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include <Sparvo2D/CTextureManager.h>
#include <SparvoJSON/JsonFile.h>
#include "avatar/CostumeAssert.h"
#include "avatar/CostumeLevel.h"
#include "avatar/CostumeRefusal.h"

using namespace Plovix::Tessel;

// A level's scale is this value divided by its size: size 50 gives 2 and size 200 gives 0.5.
tFixed AVATAR_BASE_SIZE = tFixed::FromInt(100);

namespace {
// Longer request lists are cut to this many entries.
const int kMaxRequested = 30;
const int kNoLevel = 9999;  // requested sizes map only to levels below this
}  // namespace

// This is a linear search; a null list holds nothing.
bool isInList(int key, int* values, int count) {
  if (!values) return false;
  for (int i = 0; i < count; ++i)
    if (values[i] == key) return true;
  return false;
}

bool CostumeLevelScale(int size, tFixed& scale, const char* reader) {
  const tFixed divisor = tFixed::FromInt(size);
  // Size 0 (a missing "Size" reads as 0) has no scale: the level is left out.
  if (divisor == tFixed()) {
    COSTUME_ASSERT(false, __LINE__, "AvatarCostume::%s - skipped LOD of size %d: no scale for it.", reader, size);
    return false;
  }
  // For example, 100 / 25 gives a scale of 4.
  scale = AVATAR_BASE_SIZE / divisor;
  return true;
}

// For example, "a/b/c.json" gives "a/b/" and "c.json" gives "", so textures are loaded relative to
// the costume file.
Glib::ustring CostumeFolder(const Glib::ustring& path) {
  const std::string::size_type slash = path.raw().rfind('/');
  return slash == std::string::npos ? Glib::ustring() : Glib::ustring(path.raw().substr(0, slash + 1));
}

AvatarCostume::AvatarCostume() : mLOD(0) {}

// No list of requested levels is passed, so every level in the file is loaded.
AvatarCostume::AvatarCostume(const Glib::ustring& path) : mLOD(0) { addFromJson(path, nullptr, 0); }

AvatarCostume::~AvatarCostume() = default;

void AvatarCostume::addFromFile(const Glib::ustring& path, int* lods, int count) {
  const std::string& ext = CSceneLoaderDset::dsetExtension.raw();
  const std::string& p = path.raw();
  // The path must be strictly longer than the extension, so a path that is only the extension goes
  // to the JSON reader.
  if (p.size() > ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0)
    addFromDset(path);
  else
    addFromJson(path, lods, count);
}

void AvatarCostume::addFromJson(const Glib::ustring& path, int* lods, int count) {
  // The whole addition runs under the wrapper, so running out of memory puts the audio and
  // components back as they were.
  costumememory::RefusingNoMemory(*this, "AvatarCostume::addFromJson", path, [&] {
    const CDebugMPI& debug = CGraphics2D::Instance()->mDebug;
    debug.DebugOut(kDbgLvlNoteable, "creating Avatar from JSON file [%s]...\n", path.c_str());
    const Glib::ustring folder = CostumeFolder(path);
    OZM::CJSonFile document(path, 0);
    document.Load();  // a missing or broken file leaves an empty root, which adds nothing
    const OZM::Value& root = document.mRoot;

    // Audio entries are keyed by name, so a repeated name keeps the last URI.
    const OZM::Value& audio = root["AudioList"];
    for (unsigned i = 0; i < audio.size(); ++i) {
      const Glib::ustring name = audio[i]["Name"].asString();
      tAvatarAudio& entry = mAudio[name];
      entry.name = name;
      entry.uri = audio[i]["URI"].asString();
    }

    // A null list counts as empty, which loads every level in the file.
    if (!lods) count = 0;
    debug.DebugOut(kDbgLvlVerbose, "Received %d LODs:\n", count);
    if (count > kMaxRequested) {
      COSTUME_ASSERT(false, 107, "AvatarCostume::addFromJson - received a list size of %d, but the max is %d.", count,
                     kMaxRequested);
      count = kMaxRequested;
    }
    debug.DebugOut(kDbgLvlVerbose, "Received %d LODs:\n", count);

    const OZM::Value& levels = root["LODList"];
    std::vector<int> chosen;
    // Each requested size maps to the smallest file size at or above it that is also below
    // kNoLevel; failing that, it maps to the largest size. With sizes 50, 100 and 200, a request
    // of 80 gives 100 and a request of 300 gives 200. With no levels at all the request maps to
    // -1.
    for (int i = 0; i < count; ++i) {
      int best = -1, largest = -1;
      bool found = false;
      for (unsigned l = 0; l < levels.size(); ++l) {
        const int size = levels[l]["Size"].asInt();
        // The first level seeds the largest size, so negative sizes are still compared correctly.
        if (l == 0 || size > largest) largest = size;
        if (size >= lods[i] && size < kNoLevel && (!found || size < best)) {
          best = size;
          found = true;
        }
      }
      chosen.push_back(found ? best : largest);
      debug.DebugOut(kDbgLvlVerbose, "Requested LOD of %d has been mapped to %d.\n", lods[i], chosen.back());
    }

    debug.DebugOut(kDbgLvlVerbose, "loading LODs... (%d total)\n", static_cast<int>(levels.size()));
    for (unsigned l = 0; l < levels.size(); ++l) {
      const OZM::Value& level = levels[l];
      const int size = level["Size"].asInt();
      // With requests, only the mapped sizes are loaded; repeated mappings load the level once.
      if (count != 0 && !isInList(size, chosen.data(), count)) {
        debug.DebugOut(kDbgLvlValuable, "skipped LOD %d - not in the list.\n", size);
        continue;
      }
      debug.DebugOut(kDbgLvlValuable, "Loading LOD %d - it's in the list.\n", size);
      tFixed scale;
      // A level with size 0 has no scale and is skipped whole.
      if (!CostumeLevelScale(size, scale, "addFromJson")) continue;
      const Glib::ustring textureUri = level["TextureURI"].asString();
      const boost::shared_ptr<CTexture> texture =
          CTextureManager::Instance()->load(folder + textureUri, true, false, false);
      // A missing texture is reported, but the level still stores its pieces with a null texture.
      if (!texture)
        COSTUME_ASSERT(false, 171, "AvatarCostume::addFromJson could not find texture %s", textureUri.c_str());
      const OZM::Value& components = level["ComponentList"];
      for (unsigned c = 0; c < components.size(); ++c) {
        const Glib::ustring componentName = components[c]["Name"].asString();
        tVariations& variations = mComponents[componentName];
        const OZM::Value& list = components[c]["Variation"];
        for (unsigned v = 0; v < list.size(); ++v) {
          const OZM::Value& variation = list[v];
          const Glib::ustring variationName = variation["Name"].asString();
          debug.DebugOut(kDbgLvlVerbose, "---setting properties for [%s][%s]\n", componentName.c_str(),
                         variationName.c_str());
          // Pieces are keyed by component, variation and level size; a later level or file with
          // the same size overwrites the earlier piece.
          tAvatarTexturePiece& piece = variations[variationName][static_cast<unsigned int>(size)];
          const OZM::Value& rect = variation["Rect"];
          const OZM::Value& reg = variation["RegPoint"];
          piece.texture = texture;
          piece.scale = scale;
          // The rect is read as left, top, right and bottom, in whole pixels.
          piece.rect = tRect2{tFixed::FromInt(rect[0].asInt()), tFixed::FromInt(rect[1].asInt()),
                              tFixed::FromInt(rect[2].asInt()), tFixed::FromInt(rect[3].asInt())};
          piece.regPoint = tVect2{tFixed::FromInt(reg[0].asInt()), tFixed::FromInt(reg[1].asInt())};
        }
      }
    }
  });
}

tAvatarTexturePiece AvatarCostume::getAvatarTexturePiece(Glib::ustring component, Glib::ustring variation) {
  const CDebugMPI& debug = CGraphics2D::Instance()->mDebug;
  const tComponents::iterator c = mComponents.find(component);
  if (c == mComponents.end()) {
    debug.DebugOut(kDbgLvlImportant, "CAvatarCostume::getAvatarTexturePiece - Could not find component %s.\n",
                   component.c_str());
    return tAvatarTexturePiece();
  }
  tVariations::iterator v = c->second.find(variation);
  if (v == c->second.end()) {
    debug.DebugOut(kDbgLvlVerbose,
                   "CAvatarCostume::getAvatarTexturePiece - could not find variation %s of component %s.  Falling "
                   "back on variation 0.\n",
                   variation.c_str(), component.c_str());
    // The fallback is the first variation in map order, i.e. the smallest key, not the first one
    // in the file.
    v = c->second.begin();
  }
  // A component listed without variations has nothing to fall back on.
  const bool any = v != c->second.end() && !v->second.empty();
  COSTUME_ASSERT(any, 339, "AvatarCostume::getAvatarTexturePiece - List is empty.\n");
  if (!any) return tAvatarTexturePiece();
  // Compared as unsigned: a negative level of detail selects the largest size.
  tLevels::iterator level = v->second.lower_bound(static_cast<unsigned int>(mLOD));
  // Above every stored size, the largest one is used; the list is known not to be empty here.
  if (level == v->second.end()) --level;
  return level->second;
}

// Only later lookups see the new level of detail; quads already built keep their piece until
// setCostume runs again.
void AvatarCostume::setLOD(int lod) { mLOD = lod; }

int AvatarCostume::getLOD() { return mLOD; }

// The level of detail is kept.
void AvatarCostume::clear() {
  mComponents.clear();
  mAudio.clear();
}

void AvatarCostume::debugDump() {
  const CDebugMPI& debug = CGraphics2D::Instance()->mDebug;
  debug.DebugOut(kDbgLvlCritical, "Current contents of avatar costume object:\n");
  debug.DebugOut(kDbgLvlCritical, "--------------------------------------------------\n");
  debug.DebugOut(kDbgLvlCritical, "\n");
  debug.DebugOut(kDbgLvlCritical, "Audio:\n");
  for (const auto& a : mAudio) debug.DebugOut(kDbgLvlCritical, "  %s: [%s]\n", a.first.c_str(), a.second.uri.c_str());
  debug.DebugOut(kDbgLvlCritical, "\n");
  debug.DebugOut(kDbgLvlCritical, "componentList:\n");
  for (const auto& c : mComponents) {
    debug.DebugOut(kDbgLvlCritical, "   component name:%s\n", c.first.c_str());
    for (const auto& v : c.second) {
      debug.DebugOut(kDbgLvlCritical, "      variation name:%s\n", v.first.c_str());
      // Levels are printed in ascending size, the map's order.
      for (const auto& l : v.second) {
        const tAvatarTexturePiece& p = l.second;
        debug.DebugOut(kDbgLvlCritical, "         LOD:%d\n", static_cast<int>(l.first));
        debug.DebugOut(kDbgLvlCritical, "         Rect:(%f, %f) - (%f, %f)\n", p.rect.x1.toReal(), p.rect.y1.toReal(),
                       p.rect.x2.toReal(), p.rect.y2.toReal());
        debug.DebugOut(kDbgLvlCritical, "         RegPoint:(%f, %f)\n", p.regPoint.x.toReal(), p.regPoint.y.toReal());
        debug.DebugOut(kDbgLvlCritical, "\n");
      }
    }
  }
}
