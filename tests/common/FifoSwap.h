// Test support: writers creating a name that comes and goes, in a loop, as one FIFO without a
// reader. A FIFO appearing between a writer's look at the name and its create is the window an
// open that may wait falls into: such a writer waits at the FIFO until the end, when the test
// opens it for reading to let it go.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "WaitUntil.h"

namespace pxtest {

// What a write through the swapped name did.
enum class SwapWrite { kMade, kRefused, kWrong };

struct SwapOutcome {
  bool finished = false;  // no writer was held at the FIFO
  int made = 0;
  int refused = 0;
  int wrong = 0;
};

// Runs `write` `rounds` times on each of two threads while the logical `name` comes and goes
// as a FIFO (its folder must exist). `write` tells what one write did.
inline SwapOutcome WriteWhileAFifoComesAndGoes(const std::string& name, const std::function<SwapWrite()>& write,
                                               int rounds) {
  SwapOutcome outcome;
  const std::string host = Host(name);
  const std::string fifo = host + ".fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0) return outcome;
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (link(fifo.c_str(), host.c_str()) != 0) unlink(host.c_str());  // a made file goes too
      unlink(host.c_str());
    }
  });
  std::atomic<int> done{0}, made{0}, refused{0}, wrong{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < rounds && !stop.load(); ++i) {
        switch (write()) {
          case SwapWrite::kMade: ++made; break;
          case SwapWrite::kRefused: ++refused; break;
          case SwapWrite::kWrong: ++wrong; break;
        }
      }
      ++done;
    });
  }
  outcome.finished = WaitUntil([&] { return done.load() == 2; });
  stop = true;
  swapper.join();
  // A writer held at the FIFO goes on once it has a reader, and then stops.
  const int release = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  for (auto& writer : writers) writer.join();
  if (release >= 0) close(release);
  unlink(fifo.c_str());
  outcome.made = made;
  outcome.refused = refused;
  outcome.wrong = wrong;
  return outcome;
}

}  // namespace pxtest
