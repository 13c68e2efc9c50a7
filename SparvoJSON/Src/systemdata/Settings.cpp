// Device settings: the settings file object and its keys.
#include <SparvoJSON/System.h>

#include <cstdint>
#include <memory>
#include <new>

#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "systemdata/SystemDataSettings.h"

namespace OZM {

namespace {
const unsigned short kDebugModule = 641;
const uint32_t kSettingsAllOnes = 0xFFFFFFFFu;

// settings.cfg sits in /PX/Bulk, not in the System folder of the family tables.
const char kSettingsFile[] = "/PX/Bulk/settings.cfg";

CSettingsCfgFile* NewSettingsFile() {
  // Held until it is whole: a read that runs out of memory must not leak the file object.
  std::unique_ptr<CSettingsCfgFile> file(new (std::nothrow) CSettingsCfgFile());
  if (file == nullptr) return nullptr;
  file->Open(kSettingsFile);  // a missing file is made by the first write
  file->SetImmediateSynch(true);
  return file.release();
}

CSettingsCfgFile* CopySettingsFile(CSettingsCfgFile const* source) {
  if (source == nullptr) return NewSettingsFile();
  return new (std::nothrow) CSettingsCfgFile(*source);  // re-reads; keeps the write-through
}

void Deprecated(char const* signature) {
  Plovix::Tessel::CDebugMPI debug(kDebugModule);
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "WARNING:  Use of a deprecated function: %s\n", signature);
}
}  // namespace

// --- Lifetime ---

CSystem::CSystem() : mFile(NewSettingsFile()) {
  if (mFile == nullptr) {
    BaseUtils::Instance()->Assert(0, "SparvoJSON/Src/System", __LINE__, "Settings.cfg cannot be newed");
  }
}

CSystem::CSystem(CSystem const& other) : mFile(CopySettingsFile(other.mFile)) {}

CSystem& CSystem::operator=(CSystem const& other) {
  if (this == &other) return *this;
  delete mFile;
  mFile = CopySettingsFile(other.mFile);
  return *this;
}

CSystem::~CSystem() {
  try {
    // Only a value whose write-through failed is still unsaved; this is its last chance.
    if (mFile != nullptr && !mFile->Write()) {
      Plovix::Tessel::CDebugMPI debug(kDebugModule);
      debug.DebugOut(Plovix::Tessel::kDbgLvlCritical,
                     "OZM::CSystem: settings.cfg could not be written; its unsaved changes are lost\n");
    }
  } catch (...) {
    // A destructor must not throw; out of memory here only loses what the write would have saved.
  }
  delete mFile;
}

bool CSystem::IsValid() const { return mFile != nullptr; }
bool CSystem::Save() { return mFile != nullptr && mFile->Write(); }

// --- Keys ---

tPlayerID CSystem::GetCurrentPlayerID() const {
  if (mFile == nullptr) return kPlayerID_NOTSET;
  return static_cast<tPlayerID>(static_cast<int32_t>(mFile->GetUInt("CurrProfile")));
}

bool CSystem::SetCurrentPlayerID(tPlayerID player) {
  return mFile != nullptr && mFile->SetUInt("CurrProfile", static_cast<uint32_t>(player));
}

Glib::ustring CSystem::GetLocale() const {
  char const* code = mFile != nullptr ? mFile->GetLocale() : nullptr;
  return code != nullptr ? Glib::ustring(code) : Glib::ustring();
}

bool CSystem::SetLocale(Glib::ustring const& code) {
  bool stored = mFile != nullptr && mFile->SetLocale(code.c_str());
  SparvoInternal::HandOffLocaleCode(code);  // whether or not the file took it
  return stored;
}

bool CSystem::GetDateAndTime(tDeviceDateAndTime& out) const { return mFile != nullptr && mFile->GetDateAndTime(out); }

bool CSystem::SetDateAndTime(tDeviceDateAndTime const& value) {
  return mFile != nullptr && mFile->SetDateAndTime(value);
}

long CSystem::GetContrast() const { return mFile != nullptr ? static_cast<long>(mFile->GetUInt("Contrast")) : 0; }

bool CSystem::SetContrast(long contrast) {
  // The file keeps 32 bits: a signed or an unsigned 32-bit value, nothing wider. Compared
  // as 64-bit numbers: where long has 32 bits, all ones cast to long would be -1.
  const int64_t value = contrast;
  if (mFile == nullptr || value < INT32_MIN || value > static_cast<int64_t>(kSettingsAllOnes)) return false;
  return mFile->SetUInt("Contrast", static_cast<uint32_t>(contrast));
}

bool CSystem::AreCheatsEnabled() const { return mFile != nullptr && mFile->GetUInt("Cheats") == 1; }

bool CSystem::SetCheatsEnabled(bool enabled) { return mFile != nullptr && mFile->SetUInt("Cheats", enabled ? 1u : 0u); }

tPlayerID CSystem::GetRestartPlayerID() const {
  if (mFile == nullptr) return kPlayerID_NOTSET;
  return static_cast<tPlayerID>(static_cast<int32_t>(mFile->GetUInt("RestartAsPlayerID")));
}

bool CSystem::SetRestartPlayerID(tPlayerID player) {
  return mFile != nullptr && mFile->SetUInt("RestartAsPlayerID", static_cast<uint32_t>(player));
}

bool CSystem::ClearRestartPlayerID() { return mFile != nullptr && mFile->RmKey("RestartAsPlayerID"); }

tRTCAccuracy CSystem::GetRTCAccuracy() const {
  if (mFile == nullptr || !mFile->HasKey("RTCAccuracy")) return kRTC_SetByDevice;
  return mFile->GetUInt("RTCAccuracy");
}

bool CSystem::SetRTCAccuracy(tRTCAccuracy accuracy) {
  return mFile != nullptr && mFile->SetUInt("RTCAccuracy", accuracy);
}

bool CSystem::GetClockOnUI() const { return mFile != nullptr && mFile->GetUInt("ClockInUI") == 1; }
bool CSystem::SetClockOnUI(unsigned char shown) { return mFile != nullptr && mFile->SetUInt("ClockInUI", shown); }

Glib::ustring CSystem::GetSerialNumber() const {
  Deprecated("Glib::ustring OZM::CSystem::GetSerialNumber() const");
  return Glib::ustring();
}

bool CSystem::SetSerialNumber(Glib::ustring const& serial) {
  (void)serial;
  Deprecated("bool OZM::CSystem::SetSerialNumber(Glib::ustring const&)");
  return false;
}

}  // namespace OZM
