// State shared by the SDK stand-in's units.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "Plovix/Tessel/HostControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

std::mutex& DebugLock();
std::vector<DebugLine>& DebugLines();
std::vector<std::string>& AssertTexts();
int& MasterLevel();

uint64_t NowUSecs();
void SleepMSecs(unsigned long msecs);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
