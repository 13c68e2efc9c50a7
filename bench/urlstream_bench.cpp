// Network stream download through the platform layer beside a minimal libcurl program that
// writes to memory, both against the same loopback HTTP server, for 2 MB and 100 MB bodies.
// Counters: the layer's download buffer and the minimal program's buffer against the body
// size, and the process's peak resident size.
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "LoopbackHttpServer.h"
#include "SIPlayerURLStreams.h"
#include "TestPlayer.h"
#include "library/SIInterface.h"
#include "stream/StreamNetRequest.h"
#include "stream/StreamObject.h"

namespace {
LoopbackHttpServer& Server() {
  static LoopbackHttpServer* server = new LoopbackHttpServer;
  return *server;
}

double PeakResidentBytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// A player that only counts what it is handed.
struct CountingPlayer {
  static CountingPlayer* sCurrent;
  TestPlayer player;
  SI_StreamCallbacks callbacks;
  std::string memory = std::string(65536, '\0');
  FI_NetworkBufferInfo buffer{reinterpret_cast<unsigned char*>(&memory[0]), 65536, 0, 0};
  size_t received = 0;
  size_t kept = 0;  // the layer's download buffer when the stream closed
  bool closed = false;

  static FI_NetworkBufferInfo* Opened(MM_Object*, unsigned short, FI_HTTPHeaders*, int16_t*) {
    return &sCurrent->buffer;
  }
  static void Final(MM_Object*, unsigned short, const char*, unsigned long) {}
  static FI_NetworkBufferInfo* Data(MM_Object*, unsigned short, FI_NetworkBufferInfo* b) {
    sCurrent->received += b->mCount;
    return &sCurrent->buffer;
  }
  static void Closed(MM_Object*, unsigned short id, int, int) {
    StreamRequest* r = sCurrent->player.Hub()->mStreamObject->Find(id);
    if (StreamNetRequest* net = dynamic_cast<StreamNetRequest*>(r)) sCurrent->kept = net->mCapacity;
    sCurrent->closed = true;
  }
  CountingPlayer() : callbacks{Opened, Final, Data, Closed} {
    sCurrent = this;
    player.mCallbackTables[kSICallbacksStream] = &callbacks;
    player.Start();
  }
};
CountingPlayer* CountingPlayer::sCurrent = nullptr;

void BM_LayerStream(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string url = "/bytes/" + std::to_string(size);
  size_t kept = 0;
  for (auto _ : state) {
    CountingPlayer p;
    const std::string host = "127.0.0.1";
    const std::string scheme = "http://";
    const std::string version = "bench";
    FI_URLStreamInfo info = {};
    info.mScheme = scheme.c_str();
    info.mHost = host.c_str();
    info.mPort = Server().Port();
    info.mPath = url.c_str();
    info.mVersion = version.c_str();
    p.player.mTables.url.OpenURLStream(&p.player.mMovie, &info, 1);
    // A player ticks at its frame rate; a bare loop must at least give the core to the
    // transfer and server threads, or it measures itself against them.
    while (!p.closed) {
      p.player.Tick();
      sched_yield();
    }
    if (p.received != size) state.SkipWithError("short body");
    kept = p.kept;
  }
  StreamNetRequest::WaitForThreads(10000);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["buffer_per_body"] = static_cast<double>(kept) / static_cast<double>(size);
  state.counters["peak_rss"] = PeakResidentBytes();
}

size_t Append(char* data, size_t size, size_t count, void* out) {
  std::string* body = static_cast<std::string*>(out);
  body->append(data, size * count);
  return size * count;
}

void BM_MinimalCurl(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string url = Server().URL("/bytes/" + std::to_string(size));
  size_t kept = 0;
  for (auto _ : state) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (body.size() != size) state.SkipWithError("short body");
    kept = body.capacity();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["buffer_per_body"] = static_cast<double>(kept) / static_cast<double>(size);
  state.counters["peak_rss"] = PeakResidentBytes();
}
}  // namespace

BENCHMARK(BM_LayerStream)->Arg(2 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MinimalCurl)->Arg(2 << 20)->Arg(100 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
