// Time-synchronisation record (type 1).
#include "LogDataTimeSync.h"

CTimeSync::CTimeSync(unsigned long clockSeconds, tResetCode code) {
  // Packs record type 1: a 32-bit clock value, then an 8-bit reset code.
  Pack(1, {tField::U32(clockSeconds), tField::U8(static_cast<uint32_t>(code))});
}

CTimeSync::~CTimeSync() {}
