// The JSON scene loader: files, element objects by kind, and the ID rule.
#include <Sparvo2D/CSceneLoaderJson.h>

#include <Sparvo2D/CTextureSheet.h>
#include <SparvoJSON/JsonFile.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "scene/SceneJson.h"
#include "scene/SceneJsonRefusal.h"

using Plovix::Tessel::CDebugMPI;
using Plovix::Tessel::kDbgLvlNoteable;
using scenejson::Int;
using scenejson::IsInteger;
using scenejson::Member;

namespace {
// What the actor copies of one scene file may take together. A copy takes its own frames and
// animations (the chunks stay shared), so a short file that places a long actor many times
// would otherwise ask for memory far beyond the file's size; 64 MiB holds thousands of copies
// of an ordinary actor and is still well within what the device can spare.
const size_t kCopyBudget = 64u << 20;
}  // namespace

// The costume and texture sheet start empty: until their setters run, avatar pieces get no costume
// and billboard textures load only by path.
CSceneLoaderJson::CSceneLoaderJson() : mCostume(nullptr), mTextureSheet(nullptr), mEntered(0) {}

CSceneLoaderJson::~CSceneLoaderJson() = default;

// Kept as a plain pointer and used by every later avatar piece parse.
void CSceneLoaderJson::setCostume(AvatarCostume* costume) { mCostume = costume; }
void CSceneLoaderJson::setTextureSheet(CTextureSheet* sheet) { mTextureSheet = sheet; }
// Prepended to a texture name as it is, with no separator added, so the path must end with its
// own.
void CSceneLoaderJson::setDefaultPath(Glib::ustring path) { mDefaultPath = path; }

template <typename T>
bool CSceneLoaderJson::known(const OZM::Value& value, std::vector<boost::shared_ptr<T>>& list, const char* kind,
                             boost::shared_ptr<T>& found) {
  // An ID below the list's size names an object already made, and one equal to the size is the
  // expected new one. With two objects made, IDs 0 and 1 return those objects, 2 returns false
  // without a report, and 7 or -1 are reported and also return false, so the caller makes the next
  // object anyway.
  const OZM::Value& id = Member(value, "ID");
  SCENE_JSON_ASSERT(id.type() != OZM::nullValue, "CSceneLoaderJson::%s no ID number", kind);
  SCENE_JSON_ASSERT(id.type() == OZM::nullValue || IsInteger(id), "CSceneLoaderJson::%s ID is not an integer", kind);
  const int32_t number = Int(id);
  const int32_t n = static_cast<int32_t>(list.size());
  // A negative ID is no index: like one above n it makes a new object.
  if (number >= 0 && number < n) {
    found = list[number];
    return true;
  }
  if (number != n)
    CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CSceneLoaderJson::%s ID number is wrong, got %d, expected %d\n", kind,
                          number, n);
  return false;
}

std::vector<boost::shared_ptr<CGraphicElement>> CSceneLoaderJson::parseJsonFile(char* path) {
  // Reads a top-level array of element objects and returns one result per entry, in order,
  // including empty results for kinds parseJsonValue does not know. A null path is logged and
  // yields an empty list, and so does a root that is not an array.
  return refusingNoMemory<std::vector<boost::shared_ptr<CGraphicElement>>>(
      "CSceneLoaderJson::parseJsonFile", [&]() -> std::vector<boost::shared_ptr<CGraphicElement>> {
        std::vector<boost::shared_ptr<CGraphicElement>> result;
        CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CSceneLoaderJson::parseJsonValue Opening file %s\n", path ? path : "");
        if (!path) return result;
        OZM::CJSonFile document(path, 0);
        document.Load();
        const OZM::Value& root = document.mRoot;
        SCENE_JSON_ASSERT(root.isArray(), "CSceneLoaderJson::parseJsonValue outermost container is not an array");
        if (!root.isArray()) return result;
        size_t copies = 0;  // bytes taken by the copies so far
        for (unsigned i = 0; i < root.size(); ++i) {
          const OZM::Value& object = root[i];
          const OZM::Value& type = Member(object, "ElementType");
          // Top-level actors are handled here rather than in parseJsonValue. An ID naming an actor
          // already made gives a fresh copy carrying this object's transform, instead of the
          // shared actor that known would return.
          if (IsInteger(type) && Int(type) == 3) {
            const int32_t id = Int(Member(object, "ID"));
            boost::shared_ptr<CActor2D> actor;
            if (id >= 0 && id < static_cast<int32_t>(mActors.size())) {
              // Weighed before it is made: the whole load is refused once the copies would pass
              // their budget.
              const size_t cost = sizeof(CActor2D) + mActors[id]->copyBytes();
              // Written as a subtraction so the sum cannot wrap, since copies never exceeds
              // kCopyBudget. With 60 MiB already taken, an actor costing 5 MiB is refused, because
              // 5 MiB is more than the 4 MiB left.
              if (cost > kCopyBudget - copies) {
                CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlCritical,
                                      "CSceneLoaderJson::parseJsonFile copies of actor %d would take more than %u "
                                      "bytes, load of %s refused\n",
                                      static_cast<int>(id), static_cast<unsigned>(kCopyBudget), path);
                // The throw leaves the loop, so no later element is read.
                throw scenejson::CopyBudgetSpent();
              }
              copies += cost;
              actor.reset(new CActor2D(*mActors[id]));
              // Only the transform keys of this object are applied to the copy; its Animation
              // member is not read.
              parseGraphicElementPortion(object, actor.get());
            } else {
              actor = parseActor2D(object);
            }
            // Every top-level actor, copied or new, is also recorded in mSceneActors.
            mSceneActors.push_back(actor);
            result.push_back(actor);
          } else {
            result.push_back(parseJsonValue(object));
          }
        }
        return result;
      });
}

boost::shared_ptr<CGraphicElement> CSceneLoaderJson::parseJsonValue(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<CGraphicElement>>(
      "CSceneLoaderJson::parseJsonValue", [&]() -> boost::shared_ptr<CGraphicElement> {
        SCENE_JSON_ASSERT(value.isObject(), "CSceneLoaderJson::parseJsonValue value is not an object");
        // A value that is not an object gives an empty pointer.
        if (!value.isObject()) return boost::shared_ptr<CGraphicElement>();
        const OZM::Value& type = Member(value, "ElementType");
        SCENE_JSON_ASSERT(type.type() != OZM::nullValue,
                          "CSceneLoaderJson::parseJsonValue value does not have a ElementType");
        SCENE_JSON_ASSERT(type.type() == OZM::nullValue || IsInteger(type),
                          "CSceneLoaderJson::parseJsonValue value ElementType is not an int");
        // Kinds: 0 billboard, 1 sprite, 2 sprite cel, 3 actor, 4 and 5 avatar piece; any other
        // number gives an empty pointer.
        switch (Int(type)) {
          case 0: return parseBillboard(value);
          case 1: return parseSprite(value);
          case 2: return parseSpriteCel(value);
          case 3:
            CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CSceneLoaderJson::parseJsonValue embedded Actor");
            return parseActor2D(value);
          case 4:
          case 5: return parseAvatarPiece(value);
          default: return boost::shared_ptr<CGraphicElement>();
        }
      });
}

boost::shared_ptr<CBillboard> CSceneLoaderJson::parseBillboard(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<CBillboard>>(
      "CSceneLoaderJson::parseBillboard", [&]() -> boost::shared_ptr<CBillboard> {
        boost::shared_ptr<CBillboard> billboard;
        // An ID already used returns the shared billboard with nothing read again, so a later
        // object repeating an ID cannot change its transform or texture.
        if (known(value, mBillboards, "parseBillboard", billboard)) return billboard;
        billboard.reset(new CBillboard);
        // Registered before reading so that its index matches its ID; a billboard whose texture
        // fails keeps its slot.
        mBillboards.push_back(billboard);
        parseGraphicElementPortion(value, billboard.get());
        const OZM::Value& url = Member(value, "URL");
        SCENE_JSON_ASSERT(url.type() != OZM::nullValue, "CSceneLoaderJson::parseBillboard no URL");
        SCENE_JSON_ASSERT(url.type() == OZM::nullValue || url.isString(),
                          "CSceneLoaderJson::parseBillboard URL is not a string");
        const Glib::ustring name = url.isString() ? url.asString() : Glib::ustring();
        // The texture sheet is tried first with the bare name; otherwise the name is loaded as a
        // file under mDefaultPath. A missing or non-string URL gives an empty name.
        if (!mTextureSheet || !billboard->loadTexture(name, mTextureSheet))
          billboard->loadTexture(mDefaultPath + name, nullptr);
        // Made visible whether or not a texture loaded.
        billboard->setVisibility(true);
        return billboard;
      });
}

boost::shared_ptr<CSprite> CSceneLoaderJson::parseSprite(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<CSprite>>("CSceneLoaderJson::parseSprite",
                                                      [&]() -> boost::shared_ptr<CSprite> {
                                                        boost::shared_ptr<CSprite> sprite;
                                                        if (known(value, mSprites, "parseSprite", sprite))
                                                          return sprite;
                                                        sprite.reset(new CSprite);
                                                        // The sprite is in mSprites before its children are
                                                        // parsed, so a child sprite's expected ID is one
                                                        // more than its parent's.
                                                        mSprites.push_back(sprite);
                                                        parseSpritePortion(value, sprite.get());
                                                        return sprite;
                                                      });
}

boost::shared_ptr<CSpriteCel> CSceneLoaderJson::parseSpriteCel(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<CSpriteCel>>(
      "CSceneLoaderJson::parseSpriteCel", [&]() -> boost::shared_ptr<CSpriteCel> {
        boost::shared_ptr<CSpriteCel> cel;
        // A repeated ID returns the cel already made, with its duration and operations as first
        // read.
        if (known(value, mSpriteCels, "parseSpriteCel", cel)) return cel;
        cel.reset(new CSpriteCel);
        mSpriteCels.push_back(cel);
        parseSpritePortion(value, cel.get());
        const OZM::Value& duration = Member(value, "Duration");
        SCENE_JSON_ASSERT(duration.type() != OZM::nullValue, "CSceneLoaderJson::parseSpriteCel no member Duration");
        SCENE_JSON_ASSERT(
            duration.type() == OZM::nullValue || (IsInteger(duration) && (duration.isUInt() || duration.asInt() >= 0)),
            "CSceneLoaderJson::parseSpriteCel Duration is not an unsigned int");
        // The duration is cut to 16 bits, so 70000 becomes 4464.
        cel->duration = static_cast<uint16_t>(Int(duration));
        const OZM::Value& operations = Member(value, "Operations");
        // A missing or non-array Operations member gives a cel with no operations.
        for (unsigned i = 0; operations.isArray() && i < operations.size(); ++i) {
          const OZM::Value& op = operations[i];
          const int index = static_cast<int>(i);
          const OZM::Value& opcode = Member(op, "Opcode");
          SCENE_JSON_ASSERT(opcode.type() != OZM::nullValue,
                            "CSceneLoaderJson::parseSpriteCel Operation %d no member Opcode", index);
          SCENE_JSON_ASSERT(opcode.type() == OZM::nullValue || IsInteger(opcode),
                            "CSceneLoaderJson::parseSpriteCel Operation %d Opcode is not an int", index);
          const int32_t code = Int(opcode);
          // The argument stays 0 when Oparg is absent.
          uint16_t argument = 0;
          const OZM::Value& oparg = Member(op, "Oparg");
          if (oparg.type() != OZM::nullValue) {
            // For code 5 the argument is never stored: an array of one or two strings or an
            // integer is only checked, and the cel gets 0.
            if (code != 5) {
              SCENE_JSON_ASSERT(IsInteger(oparg), "CSceneLoaderJson::parseSpriteCel Operation %d Oparg is not an int",
                                index);
              // Cut to 16 bits, so -1 becomes 65535.
              argument = static_cast<uint16_t>(Int(oparg));
            } else if (oparg.isArray()) {
              // The strings of the play-audio operation are checked and not used.
              if (oparg.size() == 1 || oparg.size() == 2) {
                SCENE_JSON_ASSERT(
                    oparg[0u].isString(),
                    "CSceneLoaderJson::parseSpriteCel Operation %d, Play Audio Oparg First element not a String",
                    index);
                if (oparg.size() == 2)
                  SCENE_JSON_ASSERT(
                      oparg[1u].isString(),
                      "CSceneLoaderJson::parseSpriteCel Operation %d, Play Audio Oparg Second element not a String",
                      index);
              } else {
                SCENE_JSON_ASSERT(
                    false, "CSceneLoaderJson::parseSpriteCel Operation %d, Play Audio Oparg Array is not size 1 or 2",
                    index);
              }
            } else {
              SCENE_JSON_ASSERT(
                  IsInteger(oparg),
                  "CSceneLoaderJson::parseSpriteCel Operation %d, Play Audio Oparg is not an Int or an Array", index);
            }
          }
          // Each operation, whatever its code, is handed to the cel in file order.
          cel->pushBackOperation(code, argument);
        }
        return cel;
      });
}

boost::shared_ptr<CActor2D> CSceneLoaderJson::parseActor2D(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<CActor2D>>(
      "CSceneLoaderJson::parseActor2D", [&]() -> boost::shared_ptr<CActor2D> {
        boost::shared_ptr<CActor2D> actor;
        // A repeated ID returns the actor already made, with its animation as first read.
        if (known(value, mActors, "parseActor2D", actor)) return actor;
        actor.reset(new CActor2D);
        mActors.push_back(actor);
        parseGraphicElementPortion(value, actor.get());
        const OZM::Value& animation = Member(value, "Animation");
        SCENE_JSON_ASSERT(animation.type() != OZM::nullValue, "CSceneLoaderJson::parseActor2D no member Animation");
        SCENE_JSON_ASSERT(animation.type() == OZM::nullValue || animation.isArray(),
                          "CSceneLoaderJson::parseActor2D Animation is not array");
        // Each Animation entry is read through parseSpriteCel, so a cel ID used before brings back
        // that same cel. An entry with a Label goes through appendSpriteCelStart with that label,
        // and a non-string label becomes empty; the others go through appendSpriteCel.
        for (unsigned i = 0; animation.isArray() && i < animation.size(); ++i) {
          const OZM::Value& element = animation[i];
          const OZM::Value& label = Member(element, "Label");
          if (label.type() != OZM::nullValue) {
            SCENE_JSON_ASSERT(label.isString(), "CSceneLoaderJson::parseActor2D SpriteCel %d Label is not a string",
                              static_cast<int>(i));
            actor->appendSpriteCelStart(parseSpriteCel(element), label.isString() ? label.asString() : Glib::ustring());
          } else {
            actor->appendSpriteCel(parseSpriteCel(element));
          }
        }
        return actor;
      });
}

boost::shared_ptr<Avatar2DPiece> CSceneLoaderJson::parseAvatarPiece(const OZM::Value& value) {
  return refusingNoMemory<boost::shared_ptr<Avatar2DPiece>>(
      "CSceneLoaderJson::parseAvatarPiece", [&]() -> boost::shared_ptr<Avatar2DPiece> {
        // Only asserted: without a costume the piece is still made and setCostume is skipped.
        SCENE_JSON_ASSERT(mCostume != nullptr, "CSceneLoaderJson::parseAvatarPiece - no costume defined");
        boost::shared_ptr<Avatar2DPiece> piece;
        if (known(value, mAvatarPieces, "parseAvatarPiece", piece)) return piece;
        piece.reset(new Avatar2DPiece);
        mAvatarPieces.push_back(piece);
        parseGraphicElementPortion(value, piece.get());
        const OZM::Value& component = Member(value, "Component");
        const OZM::Value& variation = Member(value, "Variation");
        SCENE_JSON_ASSERT(component.type() != OZM::nullValue, "CSceneLoaderJson::parseAvatarPiece no Component.");
        SCENE_JSON_ASSERT(variation.type() != OZM::nullValue, "CSceneLoaderJson::parseAvatarPiece no Variation.");
        // A missing or non-string Component or Variation is passed on as an empty name.
        piece->setPiece(component.isString() ? component.asString() : Glib::ustring(),
                        variation.isString() ? variation.asString() : Glib::ustring());
        if (mCostume) piece->setCostume(mCostume);
        return piece;
      });
}
