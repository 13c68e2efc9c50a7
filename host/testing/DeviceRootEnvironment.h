// Test support: each test process runs on its own fresh device root made from the device
// image. Helpers read and write device files by their logical paths.
#pragma once
#include <sys/types.h>
#include <string>

namespace pxtest {

// Creates the device root (/tmp/pxr.XXXXXX, pxos::ScopedDeviceRoot): from the device image, with
// PX_DEVICE_ROOT, TZ=UTC and quiet debug output. Called by the test main before any test; the
// root is removed at the end unless PX_KEEP_ROOT=1.
void SetUpDeviceRoot();
void TearDownDeviceRoot();
// Lays the device image again in the same root: what a test left there is gone, as when each
// test runs in a process of its own. The test main calls it before every test but the first.
bool ResetDeviceRoot();

// A test program's reset of the state its libraries keep for the process by design (singletons,
// caches): run before every test but the first (after the environment is set back to the run's
// start), before the device root is laid again, so that a whole run starts each test as a
// process of its own would. Declared at namespace scope:
//   const pxtest::BetweenTests kFresh([] { CLogFile::Destroy(); });
class BetweenTests {
 public:
  explicit BetweenTests(void (*reset)());
};
void RunBetweenTests();  // the test main's call
// Tests started so far in this process, the current one included (the test main counts them).
int TestsStarted();
void NoteTestStarted();

std::string Root();                            // host path of the device root
std::string Host(const std::string& logical);  // host path of a logical device path
bool Exists(const std::string& logical);
bool IsDir(const std::string& logical);                                  // follows links, as stat does
mode_t ModeOf(const std::string& logical);                               // permission bits (07777), 0 when missing
std::string ReadFile(const std::string& logical);                        // "" when missing
void WriteFile(const std::string& logical, const std::string& content);  // creates folders
void MakeDirs(const std::string& logical);
void RemoveAll(const std::string& logical);

}  // namespace pxtest
