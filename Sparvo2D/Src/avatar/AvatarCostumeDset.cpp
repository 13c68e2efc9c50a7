// Costume datasets: every record is read and checked first, so that a damaged dataset adds
// nothing; then the levels are merged into the catalogue.
#include <vector>

#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CTextureManager.h>
#include "avatar/CostumeAssert.h"
#include "avatar/CostumeLevel.h"
#include "avatar/CostumeRefusal.h"
#include "scene/DsetReader.h"

using namespace Plovix::Tessel;

namespace {

// Record sizes of the costume dataset.
const uint32_t kCostumeSize = 16, kAudioSize = 8, kLevelSize = 16, kComponentSize = 12, kVariationSize = 28;

struct Variation {
  Glib::ustring name;
  tFixed values[6];  // left, top, right, bottom, registration x, y
};
struct Component {
  Glib::ustring name;
  std::vector<Variation> variations;
};
struct Level {
  unsigned int size = 0;
  Glib::ustring texture;
  std::vector<Component> components;
};
struct Costume {
  std::vector<tAvatarAudio> audio;
  std::vector<Level> levels;
};

// Records are read only into the local structures, so a failure anywhere leaves the costume
// untouched.
class CostumeReader {
 public:
  explicit CostumeReader(const CDsetReader& r) : r(r), budget(r.size()) {}

  // The root holds the level count at +0, its array link at +4, the audio count at +8 and its link
  // at +12. Each audio record holds a name string at +0 and a URI string at +4.
  bool Read(uint32_t root, Costume& out) {
    uint32_t levels = 0, audio = 0, levelAt = 0, audioAt = 0;
    if (!r.Fits(root, kCostumeSize) || !r.U32(root, levels) || !r.U32(root + 8, audio) ||
        !r.Array(root + 4, levels, kLevelSize, levelAt) || !r.Array(root + 12, audio, kAudioSize, audioAt))
      return false;
    // Each audio record spends one unit of the budget.
    for (uint32_t i = 0; i < audio; ++i) {
      tAvatarAudio a;
      if (!Spend() || !r.String(audioAt + i * kAudioSize, a.name) || !r.String(audioAt + i * kAudioSize + 4, a.uri))
        return false;
      out.audio.push_back(a);
    }
    for (uint32_t i = 0; i < levels; ++i) {
      // The level is appended before it is read; a failed read makes Read return false, and the
      // caller then discards the whole Costume.
      out.levels.emplace_back();
      if (!ReadLevel(levelAt + i * kLevelSize, out.levels.back())) return false;
    }
    return true;
  }

 private:
  // Arrays may share records; the budget keeps a dataset whose links repeat the same arrays
  // from costing more than its size in records.
  bool Spend() { return budget-- > 0; }

  // A level holds a 16-bit size at +0, a component count at +4, the component array link at +8 and
  // a texture string at +12. A component holds its name at +0, a variation count at +4 and a link
  // at +8. A variation holds its name at +0 and six fixed values from +4 to +24.
  bool ReadLevel(uint32_t at, Level& level) {
    uint16_t size = 0;
    uint32_t count = 0, first = 0;
    if (!Spend() || !r.U16(at, size) || !r.U32(at + 4, count) || !r.Array(at + 8, count, kComponentSize, first))
      return false;
    level.size = size;
    // The texture path matters only to a level that has components.
    if (count != 0 && !r.String(at + 12, level.texture)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t c = first + i * kComponentSize;
      Component component;
      uint32_t variations = 0, vfirst = 0;
      if (!Spend() || !r.String(c, component.name) || !r.U32(c + 4, variations) ||
          !r.Array(c + 8, variations, kVariationSize, vfirst))
        return false;
      for (uint32_t v = 0; v < variations; ++v) {
        const uint32_t va = vfirst + v * kVariationSize;
        Variation variation;
        if (!Spend() || !r.String(va, variation.name)) return false;
        for (int k = 0; k < 6; ++k)
          if (!r.Fixed(va + 4 + 4 * k, variation.values[k])) return false;
        component.variations.push_back(variation);
      }
      level.components.push_back(component);
    }
    return true;
  }

  const CDsetReader& r;
  // Each read of a level, component, variation or audio record takes one unit; since the check is
  // budget-- > 0, a budget of 3 allows three reads and refuses the fourth.
  int64_t budget;
};

}  // namespace

void AvatarCostume::addFromDset(const Glib::ustring& path) {
  costumememory::RefusingNoMemory(*this, "AvatarCostume::addFromDset", path, [&] {
    const CDebugMPI& debug = CGraphics2D::Instance()->mDebug;
    debug.DebugOut(kDbgLvlNoteable, "creating Avatar from dataset file [%s]...\n", path.c_str());
    const Glib::ustring folder = CostumeFolder(path);
    tDsetFile file;
    Costume costume;
    // Loading and checking finish before anything is merged, so a damaged dataset adds no audio
    // and no pieces.
    if (!LoadDsetFile(path, file) || !CostumeReader(file.reader).Read(file.root, costume)) {
      COSTUME_ASSERT(false, 234, "AvatarCostume::addFromDset could not load dataset file: %s\n", path.c_str());
      return;
    }
    for (const tAvatarAudio& a : costume.audio) {
      tAvatarAudio& entry = mAudio[a.name];
      entry.name = a.name;
      entry.uri = a.uri;
    }
    debug.DebugOut(kDbgLvlVerbose, "loading LODs... (%d total)\n", static_cast<int>(costume.levels.size()));
    for (const Level& level : costume.levels) {
      // A level without components adds nothing, and its texture path was not read.
      if (level.components.empty()) continue;
      tFixed scale;
      // As in the JSON reader, size 0 has no scale and the level is skipped.
      if (!CostumeLevelScale(static_cast<int>(level.size), scale, "addFromDset")) continue;
      for (const Component& component : level.components) {
        // The cache hands every component of the level the same texture.
        const boost::shared_ptr<CTexture> texture =
            CTextureManager::Instance()->load(folder + level.texture, true, false, false);
        if (!texture)
          COSTUME_ASSERT(false, 261, "AvatarCostume::addFromJson could not find texture %s", level.texture.c_str());
        tVariations& variations = mComponents[component.name];
        for (const Variation& v : component.variations) {
          debug.DebugOut(kDbgLvlVerbose, "---setting properties for [%s][%s]\n", component.name.c_str(),
                         v.name.c_str());
          // The level size keys the piece, so a repeated size overwrites what an earlier level or
          // file stored.
          tAvatarTexturePiece& piece = variations[v.name][level.size];
          piece.texture = texture;
          piece.scale = scale;
          piece.rect = tRect2{v.values[0], v.values[1], v.values[2], v.values[3]};
          piece.regPoint = tVect2{v.values[4], v.values[5]};
        }
      }
    }
  });
}
