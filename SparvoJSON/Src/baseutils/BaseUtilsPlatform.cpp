// BaseUtils platform identity: platform type and id, touch screen, device serial number.
#include <SparvoJSON/BaseUtils.h>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "mfg/MfgData.h"

using namespace Plovix::Tessel;

namespace {
// Process-wide, shared by every library of the process; 0 and -1 mean "not known yet".
int32_t gPlatformType = BaseUtils::kPlatformTypeUnknown;
// Once a value other than -1 is fetched, it is kept for the life of the process.
int gPlatformID = -1;

// Returned when the manufacturing record cannot be opened or gives no serial number.
const char kNoSerial[] = "00000000000000000000";
}  // namespace

// Names match exactly and case-sensitively, so "TUVA" and "Tamsel" must be reported with that
// casing. Only a recognised type is cached.
BaseUtils::tPlatformType BaseUtils::GetPlatformType() {
  if (gPlatformType != kPlatformTypeUnknown) return static_cast<tPlatformType>(gPlatformType);
  static const struct {
    const char* name;
    tPlatformType type;
  } kNames[] = {
      {"TUVA", kPlatformTypeTuva},     {"VESTRIMA", kPlatformTypeVestrima}, {"Bremona", kPlatformTypeBremona},
      {"Tamsel", kPlatformTypeTamsel}, {"Kobi", kPlatformTypeKobi},
  };
  Glib::ustring name = Plovix::Tessel::GetPlatformName();
  for (const auto& entry : kNames) {
    if (name.raw() == entry.name) {
      gPlatformType = entry.type;
      return entry.type;
    }
  }
  return kPlatformTypeUnknown;  // not cached: the next call asks again
}

bool BaseUtils::IsPlatformType(tPlatformType type) { return GetPlatformType() == type; }

Glib::ustring BaseUtils::GetPlatformName() { return Plovix::Tessel::GetPlatformName(); }

// A platform id that itself comes back as -1 is never cached, so every later call asks again and
// logs again.
int BaseUtils::GetPlatformID() {
  if (gPlatformID == -1) {
    gPlatformID = Plovix::Tessel::GetPlatformID();
    CDebugMPI debug(0);
    debug.DebugOut(kDbgLvlNoteable, "GetPlatformID: %d\n", gPlatformID);
  }
  return gPlatformID;
}

bool BaseUtils::HasTouchScreen() {
  bool touch = HasPlatformCapability(kCapsTouchscreen);
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "HasTouchScreen: %d\n", touch ? 1 : 0);
  return touch;
}

// Exit runs even when Init failed, and the default serial is returned unless both Init and
// GetSerialNumber return 0.
Glib::ustring BaseUtils::GetSerialNumber() {
  CMfgData record;
  Glib::ustring serial(kNoSerial);
  if (record.Init() == 0) {
    char text[CMfgData::kSerialBufferSize];
    if (record.GetSerialNumber(text) == 0) serial = text;
  }
  record.Exit();
  return serial;
}

Glib::ustring BaseUtils::GetKobiSerialNumber() { return GetSerialNumber(); }
