// Host only: the audio service stand-in's master volume, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

TESSEL_API int MasterVolume();
TESSEL_API void SetMasterVolumeForTest(int volume);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
