// Factory tests: the program folder in the device root, the screen globals, python3 oracles.
#pragma once
#include <string>
#include <vector>

#include "Plovix/Tessel/FontMPI.h"

namespace factorytest {

// The program's folder "/PX/Base/Tollgate/" (where the device image's /proc/self/exe points)
// with rsrc/Verdana.ttf (a Debian font), a screen of width x height in the globals, and the
// device's own commands answered (pxos/host/DeviceCommands.h).
void LayProgram(int width = 320, int height = 240);

// A 32-bit layer of the screen's size and the font service drawing into it.
struct Layer {
  explicit Layer(int width = 320, int height = 240, int padding = 0);
  std::vector<unsigned char> pixels;
  Plovix::Tessel::tFontSurf surface;
  unsigned char* Pixel(int x, int y) { return &pixels[static_cast<size_t>(y) * surface.pitch + x * 4]; }
};

// Runs a python3 script (standard library only) and returns its standard output.
std::string Python(const std::string& script);

}  // namespace factorytest
