// A factory session: the board it runs on, then the operator's steps, read from a plain
// text file a user can edit (see the shipped one in the device image).
#pragma once
#include <string>
#include <vector>

namespace pxsession {

struct Board {
  std::string family = "SLAT";
  std::string platform = "TUVA";
  int width = 480;
  int height = 272;
  bool bma222 = true;
  bool sdBoot = false;
};

struct Step {
  enum Kind { kDown, kUp, kHeadset, kPower, kWait, kAccel } kind;
  unsigned long keys;  // key masks for kDown/kUp; 1/0 for kHeadset; the state for kPower
  int msecs;           // kWait
  std::string text;    // the line, for the pictures' names
  int counts[3] = {0, 0, 0};  // kAccel: what the accelerometer reads on X, Y, Z from then on
};

struct Session {
  Board board;
  std::vector<Step> steps;
};

// Parses the text; false with `error` naming the line that can't be read.
bool ParseSession(const std::string& text, Session& session, std::string& error);

// The key mask of a name ("Up", "A", "VolumeUp", "Home"...); Home reports Menu's bit on the
// SLAT and ZUK families. 0 for an unknown name.
unsigned long KeyMask(const std::string& name, const std::string& family);

}  // namespace pxsession
