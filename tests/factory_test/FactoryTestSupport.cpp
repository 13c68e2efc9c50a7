// Factory test support: program folder, layers, python3 oracles.
#include "FactoryTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "../host_if/OracleTool.h"
#include "DeviceRootEnvironment.h"
#include "globals/Globals.h"
#include "pxos/host/DeviceCommands.h"

namespace factorytest {

// LayProgram copies the host's font bytes into rsrc/Verdana.ttf under the device root and points
// the font service at that folder. It then sets the screen size globals before installing the
// device commands.
void LayProgram(int width, int height) {
  std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::ostringstream bytes;
  bytes << font.rdbuf();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/Verdana.ttf", bytes.str());
  Plovix::Tessel::CFontMPI().SetFontResourcePath("/PX/Base/Tollgate/rsrc/");
  gWidth = width;
  gHeight = height;
  pxos::device::InstallDeviceCommands();
}

// The pitch is width * 4 + padding bytes; 320 wide with padding 0 gives 1280. Every byte starts at
// 0x5A, so an undrawn pixel reads 0x5A5A5A5A. surface.buffer points into pixels, so a copied
// Layer's surface would still point at the original's bytes.
Layer::Layer(int width, int height, int padding) {
  surface.width = width;
  surface.height = height;
  surface.pitch = width * 4 + padding;
  surface.format = 3;
  pixels.assign(static_cast<size_t>(surface.pitch) * height, 0x5A);
  surface.buffer = pixels.data();
}

// Each call overwrites the same oracle.py in the root and gives what RunOracle returns for it.
std::string Python(const std::string& script) {
  const std::string path = pxtest::Root() + "/oracle.py";
  std::ofstream(path) << script;
  return RunOracle("/usr/bin/python3 " + path);
}

}  // namespace factorytest
