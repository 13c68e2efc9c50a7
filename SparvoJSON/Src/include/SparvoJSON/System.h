// Device settings: the write-through front of /PX/Bulk/settings.cfg, and the debug level
// kept in /var/loglevel. Made for one task and dropped right after: an object reads the
// file once, so a change made elsewhere meanwhile is overwritten by its next write.
#pragma once
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SettingsCfgFile.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include "Plovix/Tessel/TesselTypes.h"

// Who set the clock, stored as "RTCAccuracy". A plain number: callers pass literals, and
// a stored value outside the named ones is handed back unchanged.
typedef uint32_t tRTCAccuracy;
const tRTCAccuracy kRTC_SetByDevice = 0;
const tRTCAccuracy kRTC_SetByUser = 1;
const tRTCAccuracy kRTC_SetByUPC = 2;

namespace OZM {

class SPARVOJSON_API CSystem {
 public:
  // Reads settings.cfg once.
  CSystem();
  CSystem(CSystem const& other);  // re-reads the file; unsaved changes are not carried
  CSystem& operator=(CSystem const& other);
  // Writes a change whose write-through failed, as a last try, then frees the file object.
  ~CSystem();

  // Whether the file object could be made; Save writes it: true when written.
  bool IsValid() const;
  bool Save();

  // Each setter writes the file at once: true when stored and written.
  tPlayerID GetCurrentPlayerID() const;  // -1 when absent
  bool SetCurrentPlayerID(tPlayerID player);
  Glib::ustring GetLocale() const;
  bool SetLocale(Glib::ustring const& code);           // also hands the code to the system data
  bool GetDateAndTime(tDeviceDateAndTime& out) const;  // false unless exactly two numbers
  bool SetDateAndTime(tDeviceDateAndTime const& value);
  long GetContrast() const;         // 0xFFFFFFFF when absent
  bool SetContrast(long contrast);  // refused unless it fits 32 bits
  bool AreCheatsEnabled() const;
  bool SetCheatsEnabled(bool enabled);
  tPlayerID GetRestartPlayerID() const;  // -1 when absent
  bool SetRestartPlayerID(tPlayerID player);
  bool ClearRestartPlayerID();          // false when there was none
  tRTCAccuracy GetRTCAccuracy() const;  // 0 when absent
  bool SetRTCAccuracy(tRTCAccuracy accuracy);
  bool GetClockOnUI() const;
  bool SetClockOnUI(unsigned char shown);

  // Kept for old callers: the serial number lives in the manufacturing record.
  Glib::ustring GetSerialNumber() const;
  bool SetSerialNumber(Glib::ustring const& serial);

  // The process-wide debug level, 1 (most urgent) to 5. Reading gives 3 unless the file
  // holds such a level followed by something; an out-of-range level is refused.
  unsigned long GetFRDebugLevel() const;
  Plovix::Tessel::tErrType SetFRDebugLevel(unsigned long level);

 private:
  CSettingsCfgFile* mFile;  // owned; null when it could not be made
};

}  // namespace OZM
