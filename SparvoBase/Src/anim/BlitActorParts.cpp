// The parts of a sprite animation read from its file: billboards (images with a place), the
// operations of a frame and the frames themselves. Malformed elements are reported and read
// as neutral values.
#include <SparvoBase/BlitActor.h>
#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "internal/BlitActorImages.h"
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Number;

namespace {
const char kPartsSource[] = "SparvoBase/Src/BlitActor.cpp";

// Every report from this helper passes the same source name and the same line, so only the message
// tells two reports apart. Parsing carries on after each report.
void ReportPart(const char* message) { BaseUtils::Instance()->Assert(false, kPartsSource, __LINE__, "%s", message); }
// Accepts signed and unsigned integers alike. A negative value passes, so callers that need a
// non-negative number check the sign themselves, as the Duration and child ID checks do.
bool IsInt(const OZM::Value& v) { return v.isInt() || v.isUInt(); }
}  // namespace

// Id, position, depth and registration point all start at zero. The image keeps its own default.
CBlitBillboard::CBlitBillboard() : mID(0), mX(0), mY(0), mZ(0), mRegX(0), mRegY(0) {}

// Without a shared cache, a private Images is made for this one billboard. Its image is then
// decoded and weighed against the byte limit only with what that private cache holds, not with the
// actor's other images.
CBlitBillboard::CBlitBillboard(const OZM::Value& child, const Glib::ustring& folder, long actorX, long actorY)
    : CBlitBillboard() {
  blitanim::Images images;
  *this = CBlitBillboard(child, folder, actorX, actorY, images);
}

CBlitBillboard::CBlitBillboard(const OZM::Value& child, const Glib::ustring& folder, long actorX, long actorY,
                               blitanim::Images& images)
    : CBlitBillboard() {
  // ElementType is only checked for presence and type. A missing or wrong one is reported, but the
  // billboard is still read.
  if (!Has(child, "ElementType")) {
    ReportPart("CBlitBillboard::CBlitBillboard value does not have a ElementType");
  } else if (!IsInt(child["ElementType"])) {
    ReportPart("CBlitBillboard::CBlitBillboard value ElementType is not an int");
  }
  mID = static_cast<int32_t>(Number(jsonlookup::Member(child, "ID")));
  if (Has(child, "URL")) {
    if (child["URL"].isString()) {
      // The image path is folder and URL joined as they are, with nothing put between them.
      // images.get returns the cached buffer for a path already seen. When the image would pass
      // the actor's byte limit, it returns an empty one.
      mImage = images.get(folder + child["URL"].asString());
    } else {
      ReportPart("CBlitBillboard::CBlitBillboard URL is not a string");
    }
  }
  CDebugMPI debug(0);
  if (Has(child, "Position")) {
    const OZM::Value& position = child["Position"];
    if (position.isArray()) {
      // Example: actor offset (10, 20) and Position [5, 30] give mX = 15 and mY = 240 - 20 - 30 =
      // 190.
      const long px = Number(position[0]), py = Number(position[1]);
      mX = static_cast<int32_t>(actorX + px);
      mY = static_cast<int32_t>(240 - actorY - py);  // the file's y runs upward from the bottom of 240 rows
      // A third element, when present, is the depth; otherwise mZ stays 0.
      if (position.size() > 2) mZ = static_cast<int32_t>(Number(position[2]));
      debug.DebugOut(kDbgLvlNoteable, "offset x is %d and y is %d\n", static_cast<int>(actorX),
                     static_cast<int>(actorY));
      debug.DebugOut(kDbgLvlNoteable, "position x is %d and y is %d\n", static_cast<int>(px), static_cast<int>(py));
      debug.DebugOut(kDbgLvlNoteable, "offset +_ position x is %d and y is %d\n", mX, mY);
    } else {
      ReportPart("CBlitBillboard::CBlitBillboard Position is not Array");
    }
  }
  if (Has(child, "Reg")) {
    const OZM::Value& reg = child["Reg"];
    if (reg.isArray()) {
      mRegX = static_cast<int32_t>(Number(reg[0]));
      mRegY = static_cast<int32_t>(Number(reg[1]));
      debug.DebugOut(kDbgLvlNoteable, "reg x is %d and y is %d\n", mRegX, mRegY);
    } else {
      ReportPart("CBlitBillboard::CBlitBillboard reg is not Array");
    }
  }
}

// Draws the whole image with its corner at (mX - mRegX, mY + mRegY). For example, mX 15 with mRegX
// 4 gives column 11, and mY 190 with mRegY 6 gives row 196.
void CBlitBillboard::draw(CBlitBuffer& target) {
  CDebugMPI(0).DebugOut(kDbgLvlNoteable, "drawing at  x is %d and y is %d", mX - mRegX, mY + mRegY);
  // A refused or failed image has null pixels and is skipped, but the position above is still
  // logged.
  if (mImage.pixels == nullptr) return;
  target.blitFromBuffer(mImage, tRect{0, static_cast<int16_t>(mImage.width), 0, static_cast<int16_t>(mImage.height)},
                        mX - mRegX, mY + mRegY, true);
}

// Sets the position as given, with neither the actor offset nor the y flip that the constructor
// applies.
void CBlitBillboard::moveTo(long x, long y) {
  mX = static_cast<int32_t>(x);
  mY = static_cast<int32_t>(y);
}

void CBlitBillboard::moveRegTo(long x, long y) {
  mRegX = static_cast<int32_t>(x);
  mRegY = static_cast<int32_t>(y);
}

CBlitActorOperation::CBlitActorOperation() : mOpcode(0), mArgument(0) {}

// A missing or non-integer Opcode ends parsing and leaves opcode and argument at 0.
CBlitActorOperation::CBlitActorOperation(const OZM::Value& operation) : CBlitActorOperation() {
  if (!Has(operation, "Opcode")) {
    ReportPart("CBlitActorOperation::CBlitActorOperation Operation no member Opcode");
    return;
  }
  if (!IsInt(operation["Opcode"])) {
    ReportPart("CBlitActorOperation::CBlitActorOperation Operation Opcode is not an int");
    return;
  }
  mOpcode = static_cast<int32_t>(Number(operation["Opcode"]));
  if (!Has(operation, "Oparg")) return;
  const OZM::Value& arg = operation["Oparg"];
  if (IsInt(arg)) {
    // The cast keeps the low 16 bits, so 70000 becomes 4464.
    mArgument = static_cast<uint16_t>(Number(arg));
  } else if (arg.isArray() && mOpcode == kPlayAudio) {
    if (arg.size() == 0)
      ReportPart("CBlitActorOperation::CBlitActorOperation Operation, Play Audio Oparg has no audio string");
    for (OZM::Value::ArrayIndex i = 0; i < arg.size(); ++i) {
      if (arg[i].isString()) {
        mAudioNames.push_back(arg[i].asString());
      } else {
        ReportPart("CBlitActorOperation::CBlitActorOperation Operation, Play Audio Oparg element not a String");
      }
    }
  } else if (arg.isArray()) {
    ReportPart("CBlitActorFrame::CBlitActorFrame Operation Oparg is not an int");
  } else {
    ReportPart("CBlitActorFrame::CBlitActorFrame Operation, Play Audio Oparg is not an Int or an Array");
  }
}

// Trigger, Stop and PlayAudio are the operations that run on entering a frame. Any other opcode is
// filed with the end operations.
bool CBlitActorOperation::isOnEnterOperation() const {
  return mOpcode == kTrigger || mOpcode == kStop || mOpcode == kPlayAudio;
}

CBlitActorFrame::CBlitActorFrame() : mDuration(0) {}

// Passes no cache, so each new billboard gets a private Images of its own.
CBlitActorFrame::CBlitActorFrame(const OZM::Value& frame, const Glib::ustring& folder, long actorX, long actorY,
                                 std::vector<CBlitBillboard>& pool)
    : CBlitActorFrame() {
  *this = CBlitActorFrame(frame, folder, actorX, actorY, pool, nullptr);
}

CBlitActorFrame::CBlitActorFrame(const OZM::Value& frame, const Glib::ustring& folder, long actorX, long actorY,
                                 std::vector<CBlitBillboard>& pool, blitanim::Images* images)
    : CBlitActorFrame() {
  // Duration must be a non-negative integer; otherwise it is reported and stays 0. Values above
  // 65535 keep only their low 16 bits.
  if (!Has(frame, "Duration")) {
    ReportPart("CBlitActorFrame::CBlitActorFrame no member Duration");
  } else if (!IsInt(frame["Duration"]) || Number(frame["Duration"]) < 0) {
    ReportPart("CBlitActorFrame::CBlitActorFrame Duration is not an unsigned int");
  } else {
    mDuration = static_cast<uint16_t>(Number(frame["Duration"]));
  }
  // Operations are read only when Member yields an array. Unlike Children, anything else is passed
  // over without a report.
  const OZM::Value& operations = jsonlookup::Member(frame, "Operations");
  if (operations.isArray()) {
    for (OZM::Value::ArrayIndex i = 0; i < operations.size(); ++i) {
      // Each operation goes to the start or the end list, and order within each list is kept.
      const CBlitActorOperation op(operations[i]);
      (op.isOnEnterOperation() ? mStartOperations : mEndOperations).push_back(op);
    }
  }
  if (!Has(frame, "Children")) return;
  const OZM::Value& children = frame["Children"];
  if (!children.isArray()) {
    ReportPart("CBlitActorFrame::CBlitActorFrame Children is not an array");
    return;
  }
  // A child whose ID is below the pool's size reuses that pooled billboard, and its own fields are
  // not read. Any higher ID builds a new billboard and appends it to the pool. So with an empty
  // pool, a first child with ID 5 becomes pool[0], and a later child with ID 0 reuses it.
  for (OZM::Value::ArrayIndex i = 0; i < children.size(); ++i) {
    const OZM::Value& child = children[i];
    if (!Has(child, "ID")) {
      ReportPart("CBlitBillboard::CBlitBillboard no ID number");
      continue;
    }
    if (!IsInt(child["ID"])) {
      ReportPart("CBlitBillboard::CBlitBillboard ID is not an integer");
      continue;
    }
    const long id = Number(child["ID"]);
    // A negative ID names no billboard of the pool.
    if (id < 0) {
      BaseUtils::Instance()->Assert(false, kPartsSource, __LINE__,
                                    "CBlitActorFrame::CBlitActorFrame child ID %ld is negative\n", id);
      continue;
    }
    if (static_cast<unsigned long>(id) < pool.size()) {
      // The frame holds its own copy of the pooled billboard, so moveTo on one does not move the
      // other.
      mBillboards.push_back(pool[static_cast<size_t>(id)]);
    } else {
      // With a cache, all of the actor's billboards share one byte budget, and each path is
      // decoded once.
      pool.push_back(images != nullptr ? CBlitBillboard(child, folder, actorX, actorY, *images)
                                       : CBlitBillboard(child, folder, actorX, actorY));
      mBillboards.push_back(pool.back());
    }
  }
}

void CBlitActorFrame::draw(CBlitBuffer& target) {
  // Billboards are drawn in list order, so later children paint over earlier ones; mZ plays no
  // part here.
  for (CBlitBillboard& billboard : mBillboards) billboard.draw(target);
}
