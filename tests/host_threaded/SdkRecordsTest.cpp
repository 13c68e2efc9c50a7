// What the SDK stand-in records for tests stays within a bound in a process that runs for
// hours: each record keeps its newest entries, the report sockets leave no descriptor behind,
// and sounds played by the thousand keep the heap flat.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/AudioStreamControl.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "Plovix/Tessel/ReportSocket.h"
#include "ProcessCounters.h"

using namespace Plovix::Tessel;

namespace {
int Silence(unsigned short, short*) { return 1; }

tAudioID StartStream(unsigned long payload) {
  tAudioHeader header{16, 1, 16000, 2048};
  return CAudioMPI().StartAudio(&header, nullptr, Silence, 100, 1, 0, nullptr, payload, 0);
}

// A listener pointer that stands for a number: only recorded, never called.
const IEventListener* Numbered(unsigned long n) { return reinterpret_cast<const IEventListener*>(uintptr_t{n} << 4); }
}  // namespace

TEST(SdkRecords, KeepTheNewestEntriesUpToTheirBound) {
  struct Record {
    const char* name;
    size_t limit;
    std::function<void(unsigned long)> add;
    std::function<std::vector<unsigned long>()> read;  // the entries' numbers, oldest first
  } records[] = {
      {"debug lines", 20000, [](unsigned long n) { CDebugMPI(1).DebugOut(kDbgLvlImportant, "%lu\n", n); },
       [] {
         std::vector<unsigned long> out;
         for (const auto& line : Host::CapturedDebug()) out.push_back(std::strtoul(line.text.c_str(), nullptr, 10));
         return out;
       }},
      {"assertions", 1000, [](unsigned long n) { CDebugMPI(1).Assert(0, "%lu", n); },
       [] {
         std::vector<unsigned long> out;
         for (const auto& text : Host::CapturedAsserts()) out.push_back(std::strtoul(text.c_str(), nullptr, 10));
         return out;
       }},
      {"sound starts", 1000, [](unsigned long n) { CAudioMPI().StartAudio("/no/such/sound.ogg", n, 0); },
       [] {
         std::vector<unsigned long> out;
         for (const auto& start : Host::AudioStarts()) out.push_back(start.payload);
         return out;
       }},
      {"sound stops", 1000, [](unsigned long n) { CAudioMPI().StopAudio(n, true); },
       [] {
         std::vector<unsigned long> out;
         for (tAudioID id : Host::StoppedAudio()) out.push_back(id);
         return out;
       }},
      {"stream starts", 1000, [](unsigned long n) { CAudioMPI().StopAudio(StartStream(n), true); },
       [] {
         std::vector<unsigned long> out;
         for (const auto& start : Host::AudioStreamStarts()) out.push_back(start.payload);
         return out;
       }},
      {"listener calls", 1000, [](unsigned long n) { CEventMPI().UnregisterEventListener(Numbered(n)); },
       [] {
         std::vector<unsigned long> out;
         for (const auto& call : Host::ListenerCalls()) out.push_back(reinterpret_cast<uintptr_t>(call.listener) >> 4);
         return out;
       }},
      {"touch rates", 1000, [](unsigned long n) { CButtonMPI().SetTouchRate(n); },
       [] { return Host::TouchRateSettings(); }},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.name);
    for (unsigned long n = 1; n <= r.limit + 10; ++n) r.add(n);
    const std::vector<unsigned long> kept = r.read();
    ASSERT_EQ(r.limit, kept.size());
    EXPECT_EQ(11u, kept.front());
    EXPECT_EQ(r.limit + 10, kept.back());
  }
}

// Each socket's peer goes once its caller has closed it and the bytes were taken; the log of a
// path keeps its newest 64 KiB, whole messages.
TEST(SdkReport, ClosedSocketsLeaveNoDescriptorAndTheLogKeepsTheNewestBytes) {
  const size_t before = pxtest::OpenDescriptors();
  const uint32_t sockets = 10000;
  for (uint32_t n = 0; n < sockets; ++n) {
    const int fd = CreateReportSocket("/tmp/app_events_socket");
    ASSERT_GE(fd, 0) << n;
    const uint32_t msg[2] = {n, 1};
    ASSERT_EQ(8, write(fd, msg, sizeof(msg)));
    close(fd);
  }
  EXPECT_LE(pxtest::OpenDescriptors(), before + 1);  // at most the newest peer, not yet read
  const std::string bytes = Host::ReportBytes("/tmp/app_events_socket");
  EXPECT_EQ(before, pxtest::OpenDescriptors());
  ASSERT_EQ(64u * 1024, bytes.size());
  uint32_t first[2], last[2];
  std::memcpy(first, bytes.data(), 8);
  std::memcpy(last, bytes.data() + bytes.size() - 8, 8);
  EXPECT_EQ(sockets - 64 * 1024 / 8, first[0]);
  EXPECT_EQ(1u, first[1]);
  EXPECT_EQ(sockets - 1, last[0]);
}

// Sounds played one after another, as a title plays them for hours: once the record of their
// starts is full, the heap in use no longer grows.
TEST(SdkAudio, StreamsPlayedByTheThousandKeepTheHeapFlat) {
  for (unsigned long n = 0; n < 1500; ++n) CAudioMPI().StopAudio(StartStream(n), true);
  const size_t warm = pxtest::HeapInUse();
  for (unsigned long n = 0; n < 3000; ++n) CAudioMPI().StopAudio(StartStream(n), true);
  EXPECT_EQ(1000u, Host::AudioStreamStarts().size());
  // Unbounded, the records grew by some 117 kB for every 1000 sounds.
  EXPECT_LT(pxtest::HeapInUse(), warm + 16 * 1024) << warm;
}
