// One turn of the application manager's main loop with a title that does nothing (the
// stand-in Flash title), on the frozen clock: the turn's own cost, to be kept far below the
// 10 ms floor of an update turn. Run goes once (the manager is a singleton): the figure is
// the wall time of all turns divided by their number.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/SystemData.h>
#include "BenchDeviceRoot.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
const int kTurns = 20000;

void MainLoopTurn(benchmark::State& state) {
  std::ifstream in(PX_FLASHAPP_MODULE, std::ios::binary);
  std::stringstream module;
  module << in.rdbuf();
  benchroot::WriteDeviceFile(CSystemData::Instance()->GetFlashAppPath().raw(), module.str());
  benchroot::WriteDeviceFile((CSystemData::Instance()->GetBasePath() + "V7N/main.swf").raw(), "");
  Host::FreezeClock(0);
  for (auto _ : state) {
    Host::InjectButton(kButtonHome, kButtonHome, Host::OnTurn(kTurns));  // the title ends the run
    const char* args[] = {"bench"};
    const auto start = std::chrono::steady_clock::now();
    CAppManager::Instance()->Run(1, args);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count() / kTurns);
  }
  state.SetLabel("one update turn, virtual 10 ms floor");
}
BENCHMARK(MainLoopTurn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
