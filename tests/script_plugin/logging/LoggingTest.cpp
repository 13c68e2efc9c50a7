// The usage-log event classes over the real usage log: every class's arguments as the record
// bytes in the player's "profile.log" (decoded by python3's struct from the record layout),
// the resolved constants, profile selection and what Append accepts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace {
// Each profile slot's usage log lives in its own numbered directory, so a test can compare one
// slot's file while others change.
std::string LogPath(int slot) { return "/PX/Bulk/Data/Uploads/" + std::to_string(slot) + "/profile.log"; }

// The records from byte `offset` of a device file, one line each: "type:field,field".
std::string Decode(const std::string& logical, size_t offset) {
  // The program walks records from the offset: a little-endian 4-byte stamp, a type byte and a
  // length byte, where a length of 255 means a 4-byte length follows; each payload is split by the
  // format listed for its type, with 's' a NUL-terminated text, and must be used up exactly, or
  // the assert fails the decode.
  const char* program =
      "import struct,sys\n"
      "kinds={2:'I',3:'',4:'B',5:'s',6:'',7:'s',8:'IssB',9:'B',10:'sss',11:'iB',12:'',13:'',14:'s',15:'s',"
      "16:'HH',17:'Is',18:'Iss',19:'IssI',20:'Iss',21:'IssH',22:'Iss',23:'IssH',24:'',25:'Hs',26:'s',27:'H',"
      "64:'s',65:'',66:'ss',67:'ss',68:'s',69:'',70:'s',71:''}\n"
      "d=open(sys.argv[1],'rb').read()[int(sys.argv[2]):]\n"
      "while d:\n"
      "  stamp,t,n=struct.unpack_from('<IBB',d); head=6\n"
      "  if n==255: n=struct.unpack_from('<I',d,6)[0]; head=10\n"
      "  p=d[head:head+n]; out=[]\n"
      "  for k in kinds[t]:\n"
      "    if k=='s': e=p.index(b'\\0'); out.append(p[:e].decode()); p=p[e+1:]\n"
      "    else: v=struct.unpack_from('<'+k,p)[0]; out.append(str(v)); p=p[struct.calcsize(k):]\n"
      "  assert not p\n"
      "  print('%d:%s'%(t,','.join(out))); d=d[head+n:]";
  return RunPython(program, pxtest::Host(logical) + " " + std::to_string(offset));
}

// Helpers send every event and profile call through the script host, so the tests cover the
// plug-in's argument handling as well as the log it writes.
class PluginLogging : public PluginTest {
 protected:
  void* Event(const std::string& cls, const std::vector<void*>& args = {}) {
    return host.Construct("PX.Logging." + cls, args);
  }
  // The object's reference travels in a fresh value that the call takes, and the call's result is
  // released at once, so Append leaves the host's counts unchanged.
  void Append(void* object) { host.Release(host.Call("PX.Logging.CLogFile", "Append", {host.ObjectValue(object)})); }
  void Select(int profile) { host.Release(host.Call("PX.Logging.CLogFile", "SetCurrentProfile", {host.Int(profile)})); }
  std::string Log(int slot) { return pxtest::ReadFile(LogPath(slot)); }
  // Counts captured debug lines from module 0x200 at exactly this level with exactly this text,
  // newline and tab included.
  static int Lines(int level, const std::string& text) {
    int n = 0;
    for (const auto& l : Plovix::Tessel::Host::CapturedDebug())
      n += l.module == 0x200 && l.level == level && l.text == text;
    return n;
  }
};
}  // namespace

TEST_F(PluginLogging, EveryEventClassAsItsRecordBytes) {
  Select(1);
  // The first append creates the log and its header, so the offset taken after it points past them
  // and Decode sees only this test's records.
  void* warm = Event("CUserLogIn");  // the log file and its header exist from here on
  Append(warm);
  host.Destroy(warm);
  const size_t offset = Log(1).size();
  const HostCounts baseline = CountsOf(host);
  // Fields are narrowed to their record width: 70000 as two bytes is 70000 - 65536 = 4464, 257 as
  // one byte is 1, 300 is 44, 65543 as two bytes is 7, and -1 as four unsigned bytes is
  // 4294967295.
  struct Case {
    const char* cls;
    std::vector<void*> args;
    const char* record;
  } cases[] = {
      {"CHintRequest", {}, "17:0,null"},
      {"CHintRequest", {host.Int(5), host.String("h")}, "17:5,h"},
      {"CWrongAnswer", {host.Int(4)}, "20:4,null,null"},
      {"CHelpRequest", {host.String("t")}, "7:t"},
      {"CLevelUp", {host.String("u")}, "14:u"},
      {"CActivityExit", {host.Int(-5), host.Int(3)}, "11:-5,3"},
      {"CGameExit", {}, "69:"},
      {"CActivityStart", {host.String("a"), host.String("b"), host.String("c")}, "10:a,b,c"},
      {"CGameStart", {host.String("g")}, "68:g"},
      {"CRewardEarned", {host.Int(70000), host.Int(2)}, "16:4464,2"},
      {"CTitleExit", {host.Int(257)}, "9:1"},
      {"CCriticalError", {host.String("e")}, "26:e"},
      {"CCorrectAnswerTimed", {host.Int(1), host.String("a"), host.String("b"), host.Int(-1)}, "19:1,a,b,4294967295"},
      {"CSemiCorrectAnswer", {host.Int(2), host.String("a"), host.String("b")}, "22:2,a,b"},
      {"CLevelDown", {host.String("d")}, "15:d"},
      {"CDebugInfo", {host.Int(65543), host.String("x")}, "25:7,x"},
      {"CNewUser", {host.Int(-1)}, "2:4294967295"},
      {"CUserLogOut", {host.Int(6)}, "4:6"},
      {"CTitleStart", {host.Int(1), host.String("a"), host.String("b"), host.Int(300)}, "8:1,a,b,44"},
      {"CNavAreaStart", {host.String("n")}, "5:n"},
      {"CActivityPause", {}, "12:"},
      {"CUserLogIn", {}, "3:"},
      {"CCyoStart", {host.String("a"), host.String("b")}, "66:a,b"},
      {"CTutorialExit", {}, "65:"},
      {"CSemiCorrectAnswerTimed", {host.Int(1), host.String("a"), host.String("b"), host.Int(65537)}, "23:1,a,b,1"},
      {"CActivityUnpause", {}, "13:"},
      {"CTutorialStart", {host.String("t")}, "64:t"},
      {"CWrongAnswerTimed", {host.Int(1), host.String("a"), host.String("b"), host.Int(2)}, "21:1,a,b,2"},
      {"CLowBatteryWarning", {}, "24:"},
      {"CCorrectAnswer", {host.Int(3), host.String("a"), host.String("b")}, "18:3,a,b"},
      {"CCyoExit", {host.String("a"), host.String("b")}, "67:a,b"},
      {"CNavAreaExit", {}, "6:"},
      {"CGameAreaStart", {host.String("g")}, "70:g"},
      {"CGameAreaExit", {}, "71:"},
      {"CAchievementEarned", {host.Int(65537)}, "27:1"},
  };
  std::string expected;
  for (Case& c : cases) {
    void* event = Event(c.cls, c.args);
    // A null native object would mean the constructor refused the arguments, and the record check
    // below would then fail without naming the class.
    ASSERT_NE(nullptr, host.NativeOf(event)) << c.cls;
    Append(event);
    host.Destroy(event);
    expected += std::string(c.record) + "\n";
  }
  EXPECT_EQ(expected, Decode(LogPath(1), offset));
  // Every argument value and event made in the loop must be freed by the time the loop ends,
  // leaving the counts taken before it.
  EXPECT_EQ(baseline, CountsOf(host));
}

TEST_F(PluginLogging, ResolvedConstants) {
  struct Case {
    const char* cls;
    const char* name;
    const char* value;
  } cases[] = {
      {"CActivityExit", "kReasonUser", "3"},
      {"CTitleExit", "kReasonUser", "1"},
      {"CActivityExit", "kReasonSystem", "5"},
      {"CTitleExit", "kReasonSystem", "3"},
      {"CUserLogOut", "kCauseUsbAttach", "6"},
      {"CUserLogOut", "kCauseUnknown", "0"},
      {"CLogFile", "LOGGING_PROFILE_GUEST", "-1"},
      {"CLogFile", "LOGGING_PROFILE_UNSET", "-2"},
      {"CLogFile", "LOGGING_PROFILE_2", "2"},
      {"CActivityExit", "kreasonuser", "<bad-argument>"},
      {"CTitleExit", "kReasonFailed", "<bad-argument>"},
  };
  // Each lookup is checked against the same counts, so a lookup that fails must free what it made
  // as well.
  const HostCounts before = CountsOf(host);
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, CallAndDescribe(std::string("PX.Logging.") + c.cls, "__resolve", {host.String(c.name)}, before))
        << c.cls << " " << c.name;
  }
  EXPECT_EQ("<bad-argument>", CallAndDescribe("PX.Logging.CLogFile", "__resolve", {}, before));
}

TEST_F(PluginLogging, ProfileSelection) {
  void* event = Event("CGameStart", {host.String("g")});
  const HostCounts before = CountsOf(host);
  auto isSet = [&] { return CallAndDescribe("PX.Logging.CLogFile", "IsProfileSet", {}, before); };
  // Selecting -1 leaves the profile unset, so the following append must not write to any of the
  // three logs captured next.
  Select(-1);  // the guest's constant: unset
  const std::string logs[3] = {Log(0), Log(1), Log(2)};
  EXPECT_EQ("false", isSet());
  Append(event);
  // Selecting 3 sets the profile but writes to no slot, so this append also leaves the logs as
  // they were.
  Select(3);  // the guest: set, nothing written
  EXPECT_EQ("true", isSet());
  Append(event);
  // With no argument the profile becomes slot 0, and only this append may grow a log: slot 0 grows
  // while slots 1 and 2 stay byte for byte as captured.
  host.Release(host.Call("PX.Logging.CLogFile", "SetCurrentProfile"));  // slot 0
  Append(event);
  EXPECT_GT(Log(0).size(), logs[0].size());
  EXPECT_EQ(logs[1], Log(1));
  EXPECT_EQ(logs[2], Log(2));
  host.Destroy(event);
}

TEST_F(PluginLogging, AppendTakesOnlyLiveEventsAndLeavesThemOwnedByTheScript) {
  Select(2);
  void* event = Event("CLevelUp", {host.String("two")});
  Append(event);
  const size_t once = Log(2).size();
  Append(event);  // the same record again, byte for byte
  const std::string log = Log(2);
  // The second append's length equals the first record's length, so the bytes just before `once`
  // can be compared with the bytes after it.
  const size_t record = log.size() - once;
  EXPECT_EQ(log.substr(once - record, record), log.substr(once));

  Plovix::Tessel::Host::ClearCapturedDebug();
  void* plain = host.NewObject();
  Append(plain);
  // A plain object with no native part is refused with a level-2 warning and writes nothing.
  EXPECT_EQ(1, Lines(2, "\targument was not a log event type - not appending\n"));
  // Another class's native object is never read as an event.
  std::unique_ptr<char> foreign(new char('x'));
  void* file = host.Construct("PX.File");
  // The file object carries a foreign native pointer; Append must refuse it by class rather than
  // read the char as an event, and the count below stays at one warning because this refusal is
  // not counted there.
  host.SetNative(file, foreign.get());
  Append(file);
  // An int argument and a missing argument both give the level-5 "nothing to append" line, hence
  // the count of two.
  host.Release(host.Call("PX.Logging.CLogFile", "Append", {host.Int(4)}));
  host.Release(host.Call("PX.Logging.CLogFile", "Append"));
  EXPECT_EQ(2, Lines(5, "\tnothing to append\n"));
  EXPECT_EQ(1, Lines(2, "\targument was not a log event type - not appending\n"));
  // None of the refused appends changed slot 2's log.
  EXPECT_EQ(log, Log(2));
  // The native pointer is cleared before Destroy, so the file object does not keep a pointer to
  // the char that the unique_ptr frees.
  host.SetNative(file, nullptr);
  host.Destroy(file);
  host.ReleaseObject(plain);
  host.Destroy(event);
}
