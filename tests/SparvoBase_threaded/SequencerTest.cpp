// The audio sequencer with its real threads: the caller's, the pause task and the event thread
// of the sounds' done events (the stand-in's sounds end after a virtual length, here on the
// machine's own clock).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <SparvoBase/Sequencer.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/KernelControl.h"

using namespace Plovix::Tessel;

namespace {
const std::string kSound = "/PX/Bulk/seq/one.ogg";
const std::string kOther = "/PX/Bulk/seq/two.ogg";

struct Calls {
  std::mutex lock;
  std::vector<const void*> data;
  std::vector<bool> onEventThread;
  std::vector<std::thread::id> threads;
  std::vector<uint64_t> at;  // clock (us) of each call
  std::vector<bool> playing;
  const CSequencer* sequencer = nullptr;
};
Calls gCalls;

void Record(const void* data) {
  std::lock_guard<std::mutex> g(gCalls.lock);
  gCalls.data.push_back(data);
  gCalls.onEventThread.push_back(Host::OnEventThread());
  gCalls.threads.push_back(std::this_thread::get_id());
  gCalls.at.push_back(CKernelMPI().GetElapsedTimeAsUSecs());
  gCalls.playing.push_back(gCalls.sequencer != nullptr && gCalls.sequencer->IsPlaying());
}

size_t CallCount() {
  std::lock_guard<std::mutex> g(gCalls.lock);
  return gCalls.data.size();
}

// Waits until the sequence is over; gives up only on a hang (a minute of sleeps). The sleep is
// the SDK's, so that on a frozen clock it moves virtual time on.
bool WaitStopped(const CSequencer& s) {
  for (int i = 0; i < 12000 && s.IsPlaying(); ++i) CKernelMPI().TaskSleep(5);
  return !s.IsPlaying();
}

class SequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pxtest::WriteFile(kSound, "");
    pxtest::WriteFile(kOther, "");
    Host::ResetAudio();
    Host::SetDefaultAudioDuration(20);
    std::lock_guard<std::mutex> g(gCalls.lock);
    gCalls.data.clear();
    gCalls.onEventThread.clear();
    gCalls.threads.clear();
    gCalls.at.clear();
    gCalls.playing.clear();
    gCalls.sequencer = nullptr;
  }
};
}  // namespace

// Sound, its done event, a 500 ms pause on the task, then the callback on the task's thread,
// which ends the sequence.
TEST_F(SequencerTest, SoundPauseCallbackInOrder) {
  CSequencer s;
  gCalls.sequencer = &s;
  int p = 0;
  s.Append(kSound);
  s.Append(500);
  s.Append(&Record, &p);
  EXPECT_FALSE(s.IsPlaying());
  const uint64_t started = CKernelMPI().GetElapsedTimeAsUSecs();
  s.Start();
  EXPECT_TRUE(s.IsPlaying());
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(1u, starts.size());
  EXPECT_EQ(kSound, starts[0].path);
  EXPECT_EQ(100u, starts[0].volume);
  EXPECT_EQ(0u, starts[0].priority);
  EXPECT_EQ(1u, starts[0].flags);
  EXPECT_NE(nullptr, starts[0].listener);
  ASSERT_TRUE(WaitStopped(s));
  ASSERT_EQ(1u, CallCount());
  EXPECT_EQ(&p, gCalls.data[0]);
  EXPECT_FALSE(gCalls.onEventThread[0]);  // not the done event's thread: the pause task's
  EXPECT_NE(std::this_thread::get_id(), gCalls.threads[0]);
  EXPECT_GE(gCalls.at[0] - started, 500000u);  // the sound, then the whole pause
  EXPECT_TRUE(gCalls.playing[0]);              // the callback empties the queue, then playing ends
  EXPECT_EQ(1u, Host::AudioStarts().size());
  const std::string debug = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, debug.find("CSequencer::init() Sequencer thread created\n"));
  EXPECT_NE(std::string::npos, debug.find("Audio done: id="));
}

// A callback right after a sound runs on the done event's thread; sounds keep their volume and
// the priority constructor's priority and policy.
TEST_F(SequencerTest, CallbackAfterSoundAndPriority) {
  CSequencer s(7);
  EXPECT_EQ(1, Host::PriorityPolicy());
  int p = 0;
  s.Append(kSound, 42);
  s.Append(kOther);
  s.Append(&Record, &p);
  s.Start();
  s.Start();  // already playing: nothing
  ASSERT_TRUE(WaitStopped(s));
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(kSound, starts[0].path);
  EXPECT_EQ(42u, starts[0].volume);
  EXPECT_EQ(7u, starts[0].priority);
  EXPECT_EQ(kOther, starts[1].path);
  EXPECT_EQ(100u, starts[1].volume);
  ASSERT_EQ(1u, CallCount());
  EXPECT_TRUE(gCalls.onEventThread[0]);
}

TEST_F(SequencerTest, DefaultConstructorKeepsThePriorityPolicy) {
  CSequencer s;
  EXPECT_EQ(-1, Host::PriorityPolicy());
}

// Only the done event of the sound started last moves the sequence on.
TEST_F(SequencerTest, DoneEventOfAnotherSoundIsNotOurs) {
  Host::SetDefaultAudioDuration(0);  // until finished
  CSequencer s;
  s.Append(kSound);
  s.Append(kOther);
  s.Start();
  auto starts = Host::AudioStarts();
  ASSERT_EQ(1u, starts.size());
  IEventListener* listener = const_cast<IEventListener*>(starts[0].listener);
  EXPECT_EQ(kEventStatusOK, listener->Notify(CAudioEventMessage(starts[0].id + 100, 0)));
  EXPECT_EQ(kEventStatusOK, listener->Notify(CButtonMessage(tButtonData2{0x10, 0x10, 0})));
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(1u, Host::AudioStarts().size());
  Host::FinishAudio(starts[0].id);  // delivered before it returns
  starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(kOther, starts[1].path);
  EXPECT_TRUE(s.IsPlaying());
  Host::FinishAudio(starts[1].id);
  EXPECT_FALSE(s.IsPlaying());
}

// A sound that is not where it is named is looked up by its name from the last "/" on.
TEST_F(SequencerTest, MissingSoundFoundThroughTheAssetLookup) {
  const std::string found = CSystemData::Instance()->FindAudio("/x.ogg").raw();
  EXPECT_EQ(std::string::npos, found.find("x.ogg"));  // not yet anywhere: the placeholder
  const std::string universal = CSystemData::Instance()->GetBasePath().raw() + "UniversalAudio/x.ogg";
  pxtest::WriteFile(universal, "");
  CSequencer s;
  s.Append("dir/x.ogg");
  s.Start();
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(1u, starts.size());
  EXPECT_EQ(CSystemData::Instance()->FindAudio("/x.ogg").raw(), starts[0].path);
  EXPECT_NE(kNoAudioID, starts[0].id);
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("CSequencer::HandleQueue() failed to open file: dir/x.ogg\n"));
  EXPECT_TRUE(WaitStopped(s));
}

// Stop during a pause drops the rest; the task wakes to an empty queue and the sequencer plays
// again afterwards. A Stop before any sound stops nothing.
TEST_F(SequencerTest, StopDuringAPause) {
  CSequencer s;
  s.Stop();
  EXPECT_TRUE(Host::StoppedAudio().empty());
  int p = 0;
  s.Append(100);
  s.Append(&Record, &p);
  s.Start();
  EXPECT_TRUE(s.IsPlaying());
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  CKernelMPI().TaskSleep(200);  // the pause is over: the task found nothing to do
  EXPECT_EQ(0u, CallCount());
  EXPECT_FALSE(s.IsPlaying());
  s.Append(&Record, &p);
  s.Start();  // a lone callback runs on the caller's thread
  ASSERT_EQ(1u, CallCount());
  EXPECT_EQ(std::this_thread::get_id(), gCalls.threads[0]);
  EXPECT_FALSE(s.IsPlaying());
}

// StopAppendStart silences the current sound without its done event moving the sequence on.
TEST_F(SequencerTest, StopAppendStartReplacesTheSound) {
  Host::SetDefaultAudioDuration(0);
  CSequencer s;
  int p = 0;
  s.Append(kSound);
  s.Append(&Record, &p);
  s.Start();
  const tAudioID first = Host::AudioStarts().at(0).id;
  s.StopAppendStart(kOther);
  Host::WaitEventsIdle();
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(kOther, starts[1].path);
  EXPECT_EQ(std::vector<tAudioID>{first}, Host::StoppedAudio());
  EXPECT_EQ(0u, CallCount());
  EXPECT_TRUE(s.IsPlaying());
  Host::FinishAudio(starts[1].id);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(0u, CallCount());
}

// Copies own their steps: a copy destroyed with steps pending leaves the source's intact, and
// an assigned sequencer plays the source's steps.
TEST_F(SequencerTest, CopiesOwnTheirSteps) {
  int p = 0, q = 0;
  CSequencer a(3);
  a.Append(kSound, 9);
  a.Append(&Record, &p);
  {
    CSequencer b(a);
    b.Append(&Record, &q);
  }
  CSequencer c;
  c.Append(kOther);
  c = a;
  c.Append(&Record, &q);
  {
    CSequencer d;
    d = c;
  }
  a.Start();
  ASSERT_TRUE(WaitStopped(a));
  c.Start();
  ASSERT_TRUE(WaitStopped(c));
  const auto starts = Host::AudioStarts();
  ASSERT_EQ(2u, starts.size());
  EXPECT_EQ(kSound, starts[0].path);
  EXPECT_EQ(9u, starts[0].volume);
  EXPECT_EQ(kSound, starts[1].path);
  EXPECT_EQ(0u, starts[1].priority);  // an assigned sequencer keeps its own priority
  ASSERT_EQ(3u, CallCount());
  EXPECT_EQ(&p, gCalls.data[0]);
  EXPECT_EQ(&p, gCalls.data[1]);
  EXPECT_EQ(&q, gCalls.data[2]);
}

// Destruction in the middle of a pause or a sound ends the task first: nothing of the sequence
// runs afterwards.
TEST_F(SequencerTest, DestructionJoinsTheTask) {
  int p = 0;
  {
    CSequencer s;
    s.Append(100);
    s.Append(&Record, &p);
    s.Start();
  }
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("CSequencer::~CSequencer() Sequencer thread destroyed\n"));
  Host::SetDefaultAudioDuration(0);
  tAudioID id;
  {
    CSequencer s;
    s.Append(kSound);
    s.Append(&Record, &p);
    s.Start();
    id = Host::AudioStarts().back().id;
  }
  const auto stopped = Host::StoppedAudio();  // by both of the destructor's stops
  ASSERT_FALSE(stopped.empty());
  for (tAudioID s : stopped) EXPECT_EQ(id, s);
  CKernelMPI().TaskSleep(150);
  EXPECT_EQ(0u, CallCount());
}

// On the virtual clock the same sequence keeps exact time: a 300 ms sound, then the 500 ms pause
// on the task; a sequencer destroyed in the middle of a pause waits for its task, and nothing of
// the sequence runs afterwards.
TEST_F(SequencerTest, VirtualClockTimesAndDestructionInAPause) {
  Host::FreezeClock(0);
  Host::SetDefaultAudioDuration(300);
  CKernelMPI kernel;
  int p = 0;
  {
    CSequencer s;
    gCalls.sequencer = &s;
    s.Append(kSound);
    s.Append(500);
    s.Append(&Record, &p);
    s.Start();
    kernel.TaskSleep(799);
    EXPECT_EQ(0u, CallCount());
    EXPECT_TRUE(s.IsPlaying());
    kernel.TaskSleep(1);
    ASSERT_EQ(1u, CallCount());
    EXPECT_EQ(800000u, gCalls.at[0]);
    EXPECT_FALSE(gCalls.onEventThread[0]);
    EXPECT_FALSE(s.IsPlaying());
    gCalls.sequencer = nullptr;
  }
  {
    CSequencer s;
    s.Append(kSound);
    s.Append(500);
    s.Append(&Record, &p);
    s.Start();
    kernel.TaskSleep(400);  // in the pause (300 to 800)
  }
  EXPECT_EQ(1u, CallCount());
  EXPECT_EQ(1600u, kernel.GetElapsedTimeAsMSecs());  // the join waited for the task's wake
  Host::UnfreezeClock();
}
