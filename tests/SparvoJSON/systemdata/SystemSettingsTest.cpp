// Device settings: defaults, write-through of settings.cfg and the debug level file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <SparvoJSON/System.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;
using OZM::CSystem;

namespace {
// Every CSystem reads this file when it is constructed, and each successful setter rewrites it at
// once. Entries keep their order, and a new key is appended at the end.
const char* kSettings = "/PX/Bulk/settings.cfg";
// Holds the debug level as decimal text. GetFRDebugLevel reads it on every call, and
// SetFRDebugLevel writes it followed by a newline.
const char* kLevelFile = "/var/loglevel";

// Reads the level that the debug service actually uses, so tests can tell whether SetFRDebugLevel
// applied a level beyond just writing the file.
int MasterLevel() { return CDebugMPI(0).GetMasterDebugLevel(); }
}  // namespace

// With no file, the getters return defaults. Nothing is written until a setter stores something,
// so Save succeeds without creating the file.
TEST(SystemSettings, DefaultsWithoutASettingsFile) {
  pxtest::RemoveAll(kSettings);
  CSystem s;
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(kPlayerID_NOTSET, s.GetCurrentPlayerID());
  EXPECT_EQ(kPlayerID_NOTSET, s.GetRestartPlayerID());
  EXPECT_EQ(kRTC_SetByDevice, s.GetRTCAccuracy());
  EXPECT_FALSE(s.AreCheatsEnabled());
  EXPECT_FALSE(s.GetClockOnUI());
  EXPECT_EQ("", s.GetLocale().raw());
  EXPECT_EQ(0xFFFFFFFFL, s.GetContrast());
  // GetDateAndTime returns false and leaves its argument as given when no DateAndTime entry
  // exists, so first stays 7.
  tDeviceDateAndTime untouched{7, 8};
  EXPECT_FALSE(s.GetDateAndTime(untouched));
  EXPECT_EQ(7u, untouched.first);
  // There is no RestartAsPlayerID entry to remove, so this reports false.
  EXPECT_FALSE(s.ClearRestartPlayerID());
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(pxtest::Exists(kSettings));

  // The first write creates the file holding only the entry just set.
  EXPECT_TRUE(s.SetCheatsEnabled(true));
  EXPECT_EQ("Cheats=0x00000001\n", pxtest::ReadFile(kSettings));
  EXPECT_TRUE(s.AreCheatsEnabled());
}

// Neither removes nor writes settings.cfg, so these values come from whatever file the test
// environment provides.
TEST(SystemSettings, TheDeviceImageHoldsAPlausibleFile) {
  CSystem s;
  EXPECT_FALSE(s.AreCheatsEnabled());
  EXPECT_FALSE(s.GetClockOnUI());
  EXPECT_EQ(kRTC_SetByDevice, s.GetRTCAccuracy());
  EXPECT_EQ(kPlayerID_NOTSET, s.GetCurrentPlayerID());
  // 3 is the level reported when the level file is missing or holds an unusable value (see
  // DebugLevelFileIsRead).
  EXPECT_EQ(3ul, s.GetFRDebugLevel());
}

TEST(SystemSettings, EverySetterWritesTheFileAtOnce) {
  // Removing the whole folder checks that the first write-through also creates it.
  pxtest::RemoveAll("/PX/Bulk");  // the first write makes the folder too
  CSystem s;
  // Each step pairs a setter with the exact file text expected after it, so order and number
  // format are checked too.
  struct Step {
    std::function<bool(CSystem&)> set;
    const char* file;
  } steps[] = {
      {[](CSystem& c) { return c.SetCurrentPlayerID(kPlayerID_2); }, "CurrProfile=0x00000002\n"},
      {[](CSystem& c) { return c.SetLocale("fr-fr"); }, "CurrProfile=0x00000002\nLocale=fr-fr\n"},
      {[](CSystem& c) { return c.SetContrast(-1); }, "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\n"},
      {[](CSystem& c) { return c.SetCheatsEnabled(false); },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\n"},
      {[](CSystem& c) { return c.SetRestartPlayerID(kPlayerID_GUEST); },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRestartAsPlayerID=0x00000003\n"},
      {[](CSystem& c) { return c.SetRTCAccuracy(kRTC_SetByUser); },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRestartAsPlayerID=0x00000003\n"
       "RTCAccuracy=0x00000001\n"},
      {[](CSystem& c) { return c.ClearRestartPlayerID(); },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRTCAccuracy=0x00000001\n"},
      {[](CSystem& c) { return c.SetClockOnUI(1); },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRTCAccuracy=0x00000001\n"
       "ClockInUI=0x00000001\n"},
      {[](CSystem& c) {
         // DateAndTime is stored as a decimal "first,second" pair, unlike the other entries, which
         // are 32-bit hex.
         return c.SetDateAndTime({3, 9});
       },
       "CurrProfile=0x00000002\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRTCAccuracy=0x00000001\n"
       "ClockInUI=0x00000001\nDateAndTime=3,9\n"},
      {[](CSystem& c) { return c.SetCurrentPlayerID(kPlayerID_NOTSET); },
       "CurrProfile=0xFFFFFFFF\nLocale=fr-fr\nContrast=0xFFFFFFFF\nCheats=0x00000000\nRTCAccuracy=0x00000001\n"
       "ClockInUI=0x00000001\nDateAndTime=3,9\n"},
  };
  // Existing keys are updated in place, e.g. CurrProfile changes from 0x00000002 to 0xFFFFFFFF in
  // the last step without moving.
  for (const auto& step : steps) {
    EXPECT_TRUE(step.set(s)) << step.file;
    EXPECT_EQ(step.file, pxtest::ReadFile(kSettings));
  }

  // A fresh object reads everything back. The Contrast of -1 returns as 0xFFFFFFFF because only
  // its 32 bits were stored.
  CSystem again;
  EXPECT_EQ(kPlayerID_NOTSET, again.GetCurrentPlayerID());
  EXPECT_EQ("fr-fr", again.GetLocale().raw());
  EXPECT_EQ(0xFFFFFFFFL, again.GetContrast());
  EXPECT_EQ(kRTC_SetByUser, again.GetRTCAccuracy());
  EXPECT_TRUE(again.GetClockOnUI());
  tDeviceDateAndTime when{};
  // ASSERT stops the test before reading a pair that was never filled in.
  ASSERT_TRUE(again.GetDateAndTime(when));
  EXPECT_EQ(3u, when.first);
  EXPECT_EQ(9u, when.second);
}

// Values may be hex or decimal. Unparsable text reads as all bits set, an empty value reads as 0,
// and a stored 2 for Cheats counts as disabled.
TEST(SystemSettings, StoredValuesAreReadByTheNumberRules) {
  struct Case {
    const char* file;
    // Each getter's result is widened to long so that one field can hold every expected value.
    std::function<long(CSystem const&)> read;
    long expected;
  } cases[] = {
      {"Cheats=0x00000002\n", [](CSystem const& c) { return long(c.AreCheatsEnabled()); }, 0},
      {"Cheats=1\n", [](CSystem const& c) { return long(c.AreCheatsEnabled()); }, 1},
      {"ClockInUI=\n", [](CSystem const& c) { return long(c.GetClockOnUI()); }, 0},
      {"ClockInUI=0x00000001\n", [](CSystem const& c) { return long(c.GetClockOnUI()); }, 1},
      {"CurrProfile=0x00000001\n", [](CSystem const& c) { return long(c.GetCurrentPlayerID()); }, 1},
      {"CurrProfile=player\n", [](CSystem const& c) { return long(c.GetCurrentPlayerID()); }, -1},
      {"CurrProfile=\n", [](CSystem const& c) { return long(c.GetCurrentPlayerID()); }, 0},
      {"RestartAsPlayerID=0xFFFFFFFE\n", [](CSystem const& c) { return long(c.GetRestartPlayerID()); }, -2},
      {"RTCAccuracy=2\n", [](CSystem const& c) { return long(c.GetRTCAccuracy()); }, 2},
      {"RTCAccuracy=junk\n", [](CSystem const& c) { return long(c.GetRTCAccuracy()); }, 0xFFFFFFFFL},
      {"Contrast=0x00000040\n", [](CSystem const& c) { return c.GetContrast(); }, 64},
      {"Contrast=-1\n", [](CSystem const& c) { return c.GetContrast(); }, 0xFFFFFFFFL},
  };
  // A new object is built for each case, since an object reads the file only once, at
  // construction.
  for (const auto& c : cases) {
    pxtest::WriteFile(kSettings, c.file);
    CSystem s;
    EXPECT_EQ(c.expected, c.read(s)) << c.file;
  }
}

TEST(SystemSettings, RefusedOrFailedChangesLeaveTheFileAlone) {
  const std::string original = "Cheats=0x00000000\nLocale=en-us\n";
  pxtest::WriteFile(kSettings, original);
  {
    CSystem s;
    EXPECT_FALSE(s.ClearRestartPlayerID());
    // Values that do not fit in 32 bits, either above 0xFFFFFFFF or below INT32_MIN, are refused
    // and nothing is written.
    EXPECT_FALSE(s.SetContrast(0x100000000L));
    EXPECT_FALSE(s.SetContrast(static_cast<long>(INT32_MIN) - 1));
    // Clearing first means the capture holds exactly the two deprecation warnings from the
    // serial-number calls.
    Host::ClearCapturedDebug();
    EXPECT_EQ("", s.GetSerialNumber().raw());
    EXPECT_FALSE(s.SetSerialNumber("ABC"));
    auto lines = Host::CapturedDebug();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("WARNING:  Use of a deprecated function: Glib::ustring OZM::CSystem::GetSerialNumber() const\n",
              lines[0].text);
    EXPECT_EQ(641, lines[0].module);
    EXPECT_EQ(5, lines[0].level);
    EXPECT_EQ("WARNING:  Use of a deprecated function: bool OZM::CSystem::SetSerialNumber(Glib::ustring const&)\n",
              lines[1].text);
  }
  EXPECT_EQ(original, pxtest::ReadFile(kSettings));

  // A failed write-through keeps the value; the next write (here the destructor's) saves it.
  {
    CSystem s;
    // The injected rename fault makes the write-through fail. The setter returns false and the
    // file is unchanged, but the object keeps the new locale in memory.
    Host::InjectAtomicFault(Host::AtomicFault::Rename);
    EXPECT_FALSE(s.SetLocale("de-de"));
    EXPECT_EQ("de-de", s.GetLocale().raw());
    EXPECT_EQ(original, pxtest::ReadFile(kSettings));
  }
  // The destructor writes the pending value, so the failed change reaches the file after all.
  EXPECT_EQ("Cheats=0x00000000\nLocale=de-de\n", pxtest::ReadFile(kSettings));

  // When even that fails, the loss is reported.
  {
    CSystem s;
    // The Flush fault makes the setter fail, and the Sync fault then makes the destructor's write
    // fail too. The capture is cleared just before that, so the message found afterwards comes
    // from the destructor.
    Host::InjectAtomicFault(Host::AtomicFault::Flush);
    EXPECT_FALSE(s.SetCheatsEnabled(true));
    Host::ClearCapturedDebug();
    Host::InjectAtomicFault(Host::AtomicFault::Sync);
  }
  EXPECT_EQ("Cheats=0x00000000\nLocale=de-de\n", pxtest::ReadFile(kSettings));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("settings.cfg could not be written"));
}

TEST(SystemSettings, ContrastTakesEverySignedOrUnsigned32BitValue) {
  // Whatever the width of long, every 32-bit value is stored as its 32 bits.
  struct Case {
    // long may be 32 or 64 bits. Each case must map to the same 32-bit hex on either width.
    long contrast;
    const char* file;
  } cases[] = {
      {0, "Contrast=0x00000000\n"},  {64, "Contrast=0x00000040\n"},        {0x7FFFFFFFL, "Contrast=0x7FFFFFFF\n"},
      {-1, "Contrast=0xFFFFFFFF\n"}, {INT32_MIN, "Contrast=0x80000000\n"},
  };
  for (const Case& c : cases) {
    // The file is removed each time so that it holds only the Contrast entry.
    pxtest::RemoveAll(kSettings);
    CSystem s;
    EXPECT_TRUE(s.SetContrast(c.contrast)) << c.contrast;
    EXPECT_EQ(c.file, pxtest::ReadFile(kSettings)) << c.contrast;
  }
}

// An object answers from the file as it stood at construction. Copying reads the file again
// instead of carrying over the source's view.
TEST(SystemSettings, ObjectsReadTheFileOnceAndCopiesReadItAgain) {
  pxtest::WriteFile(kSettings, "CurrProfile=0x00000000\n");
  CSystem early;
  {
    CSystem other;
    EXPECT_TRUE(other.SetCurrentPlayerID(kPlayerID_1));
  }
  EXPECT_EQ(kPlayerID_0, early.GetCurrentPlayerID());
  CSystem copy(early);
  EXPECT_EQ(kPlayerID_1, copy.GetCurrentPlayerID());
  // The copy writes through as well, keeping the CurrProfile that the other object stored.
  EXPECT_TRUE(copy.SetCheatsEnabled(true));  // the copy writes through like its source
  EXPECT_EQ("CurrProfile=0x00000001\nCheats=0x00000001\n", pxtest::ReadFile(kSettings));

  // An older object that writes keeps what the others wrote, and still answers what it read.
  EXPECT_TRUE(early.SetClockOnUI(0));
  // The stale object's write merges into the current file instead of writing back its own old
  // view, so CurrProfile and Cheats survive.
  EXPECT_EQ("CurrProfile=0x00000001\nCheats=0x00000001\nClockInUI=0x00000000\n", pxtest::ReadFile(kSettings));
  // It still answers what it read at construction, not what the file now holds.
  EXPECT_EQ(kPlayerID_0, early.GetCurrentPlayerID());
  EXPECT_FALSE(early.AreCheatsEnabled());

  early = copy;
  EXPECT_EQ(kPlayerID_1, early.GetCurrentPlayerID());
  EXPECT_TRUE(early.AreCheatsEnabled());
  CSystem& same = early;
  // Self-assignment must leave the object usable.
  early = same;
  EXPECT_TRUE(early.IsValid());
}

// The framework stores the player at log-in and the clock's accuracy through short-lived objects,
// while a title's script plug-in holds one object from start-up; the title's later change keeps
// both in the file, and the plug-in's object still answers what it read, before and after its
// own write.
TEST(SystemSettings, LongLivedObjectKeepsWhatShortLivedOnesWrote) {
  // The Locale value is quoted in the file. GetLocale returns it without quotes, and the rewrite
  // keeps the quotes.
  pxtest::WriteFile(kSettings, "Locale=\"en-US\"\nCurrProfile=0x00000001\n");
  CSystem plugin;
  EXPECT_EQ(kPlayerID_1, plugin.GetCurrentPlayerID());
  // Temporaries write through and are destroyed at once, as the short-lived framework objects are.
  EXPECT_TRUE(CSystem().SetCurrentPlayerID(kPlayerID_2));
  EXPECT_TRUE(CSystem().SetRTCAccuracy(3));
  EXPECT_EQ(kPlayerID_1, plugin.GetCurrentPlayerID());
  EXPECT_TRUE(plugin.SetLocale("fr-FR"));
  // The plugin changes only its Locale in place and keeps the entries the temporaries added.
  EXPECT_EQ("Locale=\"fr-FR\"\nCurrProfile=0x00000002\nRTCAccuracy=0x00000003\n", pxtest::ReadFile(kSettings));
  EXPECT_EQ(kPlayerID_1, plugin.GetCurrentPlayerID());
  // The plugin read no RTCAccuracy entry, so it still reports 0 after the other objects stored 3.
  EXPECT_EQ(0, static_cast<int>(plugin.GetRTCAccuracy()));
  EXPECT_EQ("fr-FR", plugin.GetLocale());
  EXPECT_EQ(kPlayerID_2, CSystem().GetCurrentPlayerID());
}

// A settings file of 1 MB (far more than a device holds) is read, changed and written back whole.
TEST(SystemSettings, LargeSettingsFileIsWrittenBackWhole) {
  std::string file;
  // Appends numbered lines until the text reaches 1 MiB. Each line stays well under the 64-byte
  // buffer.
  for (unsigned i = 0; file.size() < 1024 * 1024; ++i) {
    char line[64];
    snprintf(line, sizeof(line), "Extra%06u=\"value of setting %u\"\n", i, i);
    file += line;
  }
  pxtest::WriteFile(kSettings, file);
  {
    CSystem s;
    EXPECT_TRUE(s.SetLocale("de-DE"));
  }
  // Every original line comes back unchanged, with the new key appended after them.
  EXPECT_EQ(file + "Locale=de-DE\n", pxtest::ReadFile(kSettings));
}

// Leading spaces and a plus sign are accepted, and digits followed by text keep their number.
// Values outside 1..5, negatives, overflow and empty text give 3.
TEST(SystemSettings, DebugLevelFileIsRead) {
  struct Case {
    const char* content;
    unsigned long level;
  } cases[] = {
      {"5\n", 5}, {"4", 3},     {"1\n", 1},  {"  2\n", 2}, {"+2\n", 2}, {"4x", 4},
      {"\n", 3},  {"abc\n", 3}, {"-2\n", 3}, {"0\n", 3},   {"6\n", 3},  {"18446744073709551617\n", 3},
      {"", 3},
  };
  // One object serves every case, which shows the level file is read on each call.
  CSystem s;
  for (const auto& c : cases) {
    pxtest::WriteFile(kLevelFile, c.content);
    EXPECT_EQ(c.level, s.GetFRDebugLevel()) << '"' << c.content << '"';
  }
  pxtest::RemoveAll(kLevelFile);
  // A missing file gives 3 as well.
  EXPECT_EQ(3ul, s.GetFRDebugLevel());
}

TEST(SystemSettings, DebugLevelIsWrittenAndApplied) {
  CSystem s;
  EXPECT_EQ(kNoErr, s.SetFRDebugLevel(5));
  EXPECT_EQ("5\n", pxtest::ReadFile(kLevelFile));
  EXPECT_EQ(5ul, s.GetFRDebugLevel());
  EXPECT_EQ(5, MasterLevel());

  EXPECT_EQ(kNoErr, s.SetFRDebugLevel(2));
  EXPECT_EQ("2\n", pxtest::ReadFile(kLevelFile));
  EXPECT_EQ(2, MasterLevel());

  // Levels the debug service does not have change nothing.
  for (unsigned long bad : {0ul, 6ul, 4294967295ul, ULONG_MAX}) {
    // Levels outside 1..5 are refused with kInvalidParamErr, leaving both the file and the master
    // level at 2.
    EXPECT_EQ(kInvalidParamErr, s.SetFRDebugLevel(bad)) << bad;
    EXPECT_EQ("2\n", pxtest::ReadFile(kLevelFile));
    EXPECT_EQ(2, MasterLevel());
  }

  // A file that cannot be written does not keep the level from taking effect.
  pxtest::RemoveAll(kLevelFile);
  // A directory at the file's path makes the write fail. The call still returns kNoErr and applies
  // the level, while reading falls back to 3.
  pxtest::MakeDirs(kLevelFile);
  EXPECT_EQ(kNoErr, s.SetFRDebugLevel(4));
  EXPECT_EQ(4, MasterLevel());
  EXPECT_EQ(3ul, s.GetFRDebugLevel());
}
