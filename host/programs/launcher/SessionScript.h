// The host device's sessions, read from plain text files a user can edit (see the shipped ones
// in the device image). The factory program's: the board it runs on, then the operator's steps,
// each after the one before. The framework's: events, each at its own time.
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
  enum Kind { kDown, kUp, kHeadset, kPower, kWait, kAccel, kUSB, kCartridge } kind;
  // Key masks for kDown/kUp; 1/0 for kHeadset; the state for kPower (an int, as the power
  // service's states are) and kCartridge; the record's first word for kUSB.
  unsigned long keys;
  int msecs;                  // kWait
  std::string text;           // the line, for the pictures' names
  int counts[3] = {0, 0, 0};  // kAccel: what the accelerometer reads on X, Y, Z from then on
  unsigned long driver = 0;   // kUSB: the record's third word
  unsigned long at = 0;       // timed sessions: when, in ms of device time after start
};

struct Session {
  Board board;
  std::vector<Step> steps;
};

// What a session file is written in.
enum class Vocabulary {
  kFactory,  // board lines, then one operator step a line: "press Up", "wait 200"...
  kTimed,    // "<ms> button|power|usb|cartridge <arg> [arg]"; a button is released 100 ms later
};

// A line that could not be read, as written (comments and all).
struct Refusal {
  int number;  // 1 for the first line
  std::string line;
  bool unknownKind;  // its first word (after the time) is no step or event of the vocabulary;
                     // else a word or number of it is unreadable
};

// Reads every line it can into `session`; a refused line adds nothing and the next is read.
// Returns the refused lines in order: none when the whole text was read.
std::vector<Refusal> ReadSession(const std::string& text, Vocabulary vocabulary, Session& session);

// Parses a factory session; false with `error` naming the first line that can't be read.
bool ParseSession(const std::string& text, Session& session, std::string& error);

// The key mask of a name ("Up", "A", "VolumeUp", "Home"...); Home reports Menu's bit on the
// SLAT and ZUK families. 0 for an unknown name.
unsigned long KeyMask(const std::string& name, const std::string& family);

}  // namespace pxsession
