// The manager's marker file and report sockets on a device where another program plants things
// or hangs up: a FIFO, a link or a folder at "/tmp/play_trans" is refused at once (by the
// fatal-signal handler too, which then still ends the process by its signal), and a report
// service that hangs up before reading makes a failed send, never a SIGPIPE that ends the
// framework. A regular file, no file and a service that reads work as before.
#include <gtest/gtest.h>

#include <signal.h>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <SparvoBase/AppManager.h>
#include "../common/WithoutProc.h"
#include "../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/ReportControl.h"

namespace Host = Plovix::Tessel::Host;

namespace {
void ExpectMarkersWrittenOnlyAsRegularFiles() {
  const auto empty = [](bool) { return pxtest::RegularWith("/tmp/play_trans", ""); };
  const pxtest::Writer writers[] = {
      {"RequestVideo(false)", "/tmp/play_trans",
       [] {
         RequestVideo(false);
         return 0;
       },
       0, 0, empty},
      {"the fatal-signal handler", "/tmp/play_trans",
       [] {
         CAppManager::Instance();  // installs the handler
         raise(SIGTERM);
         return 0;  // not reached: the handler ends the process by the signal
       },
       pxtest::kDied, pxtest::kDied, empty},
  };
  for (const pxtest::Writer& w : writers) pxtest::ExpectOnlyARegularFileIsWritten(w);
}
}  // namespace

TEST(ManagerMarkers, OnlyARegularFileIsWrittenAndNothingElseBlocks) { ExpectMarkersWrittenOnlyAsRegularFiles(); }

// Where /proc is not mounted the marker is opened by its name, from the fatal-signal handler
// too: an existing file is still emptied and nothing else at the name is opened or waited on.
TEST(ManagerMarkers, WithoutProcTheSameMarkersAreWrittenAndTheSameRefused) {
  const int answer = pxtest::WithoutProc([] {
    ExpectMarkersWrittenOnlyAsRegularFiles();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  if (answer == pxtest::kNoNamespace) GTEST_SKIP() << "this machine makes no mount namespace without /proc";
  EXPECT_EQ(0, answer);
}

TEST(ManagerReports, AServiceThatHangsUpIsAFailedSendAndOneThatReadsGetsTheMessage) {
  const int32_t app[2] = {0, 1};
  const int32_t video[2] = {1, 4};
  const struct {
    const char* name;
    const char* path;
    std::function<int()> send;  // 0 for a send reported done, 1 for one reported failed
    int hungUp;                 // its answer when the service hung up
    std::string message;
  } senders[] = {
      {"SendMsg2CartManager", "/tmp/app_events_socket", [] { return SendMsg2CartManager(1) == 0 ? 0 : 1; }, 1,
       std::string(reinterpret_cast<const char*>(app), sizeof app)},
      {"RequestVideo(true)", "/tmp/video_events_socket",
       [] {
         RequestVideo(true);  // reports nothing: its sender survives or not
         return 0;
       },
       0, std::string(reinterpret_cast<const char*>(video), sizeof video)},
  };
  for (const auto& s : senders) {
    SCOPED_TRACE(s.name);
    // In a child: a SIGPIPE there ends the child (no answer), not this program.
    Host::HangUpReportSockets(true);
    EXPECT_EQ(s.hungUp, pxtest::InBoundedChild(s.send));
    Host::HangUpReportSockets(false);
    EXPECT_EQ(0, s.send());
    EXPECT_EQ(s.message, Host::ReportBytes(s.path));
  }
}
