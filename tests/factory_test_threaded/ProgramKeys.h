// Test support for whole-program runs on the virtual clock: chords of keys as a hand presses
// them, and how often a text was drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"

namespace factorytest {

// Keys pressed one after the other (3 ms apart, as a hand does it: the menu loop acts on the
// combination it saw and drops what came in meanwhile), held, then all released 5 ms later.
inline void Chord(std::vector<unsigned long> keys, uint64_t at) {
  namespace Host = Plovix::Tessel::Host;
  unsigned long held = 0;
  for (unsigned long k : keys) {
    held |= k;
    Host::InjectButton(held, k, Host::AtMSecs(at));
    at += 3;
  }
  Host::InjectButton(0, held, Host::AtMSecs(at + 5));
}

inline int Drawn(const std::string& text) {
  int n = 0;
  for (const auto& d : Plovix::Tessel::Host::FontDraws()) n += d.text == text;
  return n;
}

}  // namespace factorytest
