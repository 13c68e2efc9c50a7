// Usage log: the start-up records (clock synchronisation and base package) of every log.
#include <ctime>
#include <memory>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/SystemData.h>
#include "pxos/Rtc.h"
#include "usagelog/AssertLogSink.h"

namespace {

// The clock's reset default: 1 January 2008, 01:00:00 to 01:02:59 local time.
bool ShowsResetDefault(time_t now) {
  // tm_year counts from 1900 and tm_mon from 0, so 108 and 0 mean January 2008; a clock reading
  // 01:02:59 on that day matches, 01:03:00 does not. If localtime_r fails, the function returns
  // false and the clock counts as normally set.
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return false;
  return local.tm_year == 108 && local.tm_mon == 0 && local.tm_mday == 1 && local.tm_hour == 1 && local.tm_min <= 2;
}

// The folder of the platform's base package.
Glib::ustring BasePackageFolder() {
  // Each known platform gets its own subfolder under the base path. Any other platform type reads
  // the package data straight from the base path.
  Glib::ustring folder = CSystemData::Instance()->GetBasePath();
  switch (BaseUtils::Instance()->GetPlatformType()) {
    case BaseUtils::kPlatformTypeKobi: return folder + "RQD/";
    case BaseUtils::kPlatformTypeTamsel: return folder + "V7N/";
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: return folder + "SLAT/";
    case BaseUtils::kPlatformTypeTuva: return folder + "TUVA/";
    default: return folder;
  }
}

}  // namespace

void CLogFile::LogInitialLogData() {
  SparvoInternal::LogCodeScope scope;
  // The clock is read once, so every log slot receives the same time stamp and the same reset
  // code.
  const time_t now = pxos::CalendarTime();
  CTimeSync sync(static_cast<unsigned long>(now),
                 ShowsResetDefault(now) ? CTimeSync::kResetCodeClockDefault : CTimeSync::kResetCodeNormal);

  // This stays null when the package data is invalid; each slot then receives only the time-sync
  // record.
  std::unique_ptr<CLogData> info;
  {
    // The metadata object lives only inside this block, so it is released before the loop below
    // writes the logs.
    OZM::CMetaInfo meta(BasePackageFolder());
    if (meta.IsValid()) {
      BaseUtils* utils = BaseUtils::Instance();
      const Glib::ustring text = "Product Id = " + utils->itoa(static_cast<int>(meta.GetProductId())) +
                                 "; Part Number = " + meta.GetPartNumber() +
                                 "; Pkg Version = " + meta.GetPackageVersion();
      info.reset(new LogData::Sparvo::CDebugInfo(0, text.c_str()));
    }
  }

  // Each slot in turn is made the current profile before Append is called, and every slot gets the
  // sync record first.
  for (int slot = 0; slot < kNumLogs; ++slot) {
    SetCurrentProfile(static_cast<tPlayerID>(slot));
    Append(sync);
    if (info) Append(*info);
  }
  // No slot is left selected once all of them have been written.
  SetCurrentProfile(kLoggingProfileUnset);
}
