// The device's master volume, kept for the whole process.
#include <atomic>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/Host/AudioVolumeControl.h"

namespace Plovix {
namespace Tessel {

namespace {
std::atomic<int> gMasterVolume{100};
}  // namespace

tErrType CAudioMPI::SetMasterVolume(unsigned char volume) {
  if (volume > 100) return kInvalidParamErr;
  gMasterVolume = volume;
  return kNoErr;
}

unsigned char CAudioMPI::GetMasterVolume() const { return static_cast<unsigned char>(gMasterVolume.load()); }

namespace Host {
int MasterVolume() { return gMasterVolume.load(); }
void SetMasterVolumeForTest(int volume) { gMasterVolume = volume; }
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
