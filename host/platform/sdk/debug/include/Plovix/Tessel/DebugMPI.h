// SDK debug service: diagnostic lines filtered by level, and the SDK assertion.
#pragma once
#include <cstdarg>
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

class TESSEL_API CDebugMPI {
 public:
  explicit CDebugMPI(tDebugSignature moduleId);
  ~CDebugMPI();

  void SetDebugLevel(tDebugLevel level);
  tDebugLevel GetDebugLevel() const;
  void SetMasterDebugLevel(tDebugLevel level);
  tDebugLevel GetMasterDebugLevel() const;

  void DebugOut(tDebugLevel level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void VDebugOut(tDebugLevel level, const char* format, va_list args) const;
  // Reports a failed condition. On the host it records and returns unless PX_ASSERT_ABORT=1.
  void Assert(int condition, const char* format, ...) const __attribute__((format(printf, 3, 4)));

 private:
  tDebugSignature mModule;
  tDebugLevel mLevel;
};

}  // namespace Tessel
}  // namespace Plovix
