// Reading session files: the factory program's and the framework's.
#include "SessionScript.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace pxsession {

namespace {

enum Verdict { kRead, kUnknown, kUnreadable };

const int kMaxScreenSide = 4096;
const uint64_t kLatestEventMs = UINT64_MAX / 1000 - 100;

// A whole word as an unsigned number in `base` (0: 0x.. hex, 0.. octal, else decimal); no sign.
bool ReadUnsigned(const std::string& word, int base, unsigned long& value) {
  if (word.empty() || word[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  value = strtoul(word.c_str(), &end, base);
  return end != word.c_str() && *end == '\0' && errno == 0;
}

// A whole word as an int in `base` (as above).
bool ReadInt(const std::string& word, int base, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(word.c_str(), &end, base);
  if (word.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// A factory line: a board line (only before the first step) or an operator's step.
Verdict ReadFactoryLine(const std::vector<std::string>& w, const std::string& shown, bool& stepsBegun,
                        Session& session) {
  Board& b = session.board;
  const std::string& verb = w[0];
  // Decimal, whole and within [lo, hi]: the numbers of a factory line.
  auto number = [](const std::string& word, int lo, int hi, int& value) {
    return ReadInt(word, 10, value) && value >= lo && value <= hi;
  };
  const bool boardLine =
      verb == "family" || verb == "platform" || verb == "screen" || verb == "bma222" || verb == "sdboot";
  if (boardLine) {
    if (stepsBegun || w.size() != 2) return kUnreadable;  // board lines come first
    if (verb == "family") b.family = w[1];
    if (verb == "platform") b.platform = w[1];
    if (verb == "bma222") b.bma222 = w[1] == "yes";
    if (verb == "sdboot") b.sdBoot = w[1] == "yes";
    if (verb == "screen") {
      // "<width>x<height>"; the host composes the screen in memory, so a size past any
      // device's is refused rather than allocated.
      const size_t x = w[1].find('x');
      if (x == std::string::npos || !number(w[1].substr(0, x), 1, kMaxScreenSide, b.width) ||
          !number(w[1].substr(x + 1), 1, kMaxScreenSide, b.height))
        return kUnreadable;
    }
    return kRead;
  }
  stepsBegun = true;
  int value = 0;
  auto key = [&](const std::string& name) { return KeyMask(name, b.family); };
  if ((verb == "press" || verb == "down" || verb == "release") && w.size() == 2 && key(w[1]) != 0) {
    if (verb != "release") session.steps.push_back({Step::kDown, key(w[1]), 0, shown});
    if (verb != "down") session.steps.push_back({Step::kUp, key(w[1]), 0, shown});
  } else if (verb == "hold" && w.size() == 4 && w[2] == "press" && key(w[1]) != 0 && key(w[3]) != 0) {
    session.steps.push_back({Step::kDown, key(w[1]), 0, shown});
    session.steps.push_back({Step::kDown, key(w[3]), 0, shown});
    session.steps.push_back({Step::kUp, key(w[1]) | key(w[3]), 0, shown});
  } else if (verb == "headset" && w.size() == 2 && (w[1] == "in" || w[1] == "out")) {
    session.steps.push_back({Step::kHeadset, w[1] == "in" ? 1ul : 0ul, 0, shown});
  } else if (verb == "power" && w.size() == 2 && number(w[1], 0, 7, value)) {
    session.steps.push_back({Step::kPower, static_cast<unsigned long>(value), 0, shown});
  } else if (verb == "accel" && w.size() == 4) {
    Step step{Step::kAccel, 0, 0, shown};
    for (int a = 0; a < 3; ++a) {
      if (!number(w[1 + a], -4096, 4096, step.counts[a])) return kUnreadable;
    }
    session.steps.push_back(step);
  } else if (verb == "wait" && w.size() == 2 && number(w[1], 1, INT_MAX, value)) {
    session.steps.push_back({Step::kWait, 0, value, shown});
  } else {
    const bool known = verb == "press" || verb == "down" || verb == "release" || verb == "hold" || verb == "headset" ||
                       verb == "power" || verb == "accel" || verb == "wait";
    return known ? kUnreadable : kUnknown;
  }
  return kRead;
}

// A framework line: "<ms> <kind> <arg> [arg]", the numbers in C notation (0x.. hex).
Verdict ReadTimedLine(const std::vector<std::string>& w, const std::string& shown, Session& session) {
  unsigned long at = 0;
  // The events are due in microseconds on a 64-bit clock: a later time (a button's release
  // included) would wrap round to an early one.
  if (!ReadUnsigned(w[0], 10, at) || at > kLatestEventMs) return kUnreadable;
  if (w.size() < 2) return kUnreadable;
  const std::string& kind = w[1];
  if (kind != "button" && kind != "power" && kind != "usb" && kind != "cartridge") return kUnknown;
  if (w.size() != 3 && !(kind == "usb" && w.size() == 4)) return kUnreadable;
  Step step{Step::kUSB, 0, 0, shown};
  step.at = at;
  if (kind == "button") {
    // A, B and Home by name (Home is its own key here, whatever the board), else a mask.
    const bool named = w[2] == "A" || w[2] == "B" || w[2] == "Home";
    unsigned long mask = named ? KeyMask(w[2], "") : 0;
    if (!named && !ReadUnsigned(w[2], 0, mask)) return kUnreadable;
    step.kind = Step::kDown;
    step.keys = mask;
    session.steps.push_back(step);
    step.kind = Step::kUp;  // pressed, then released 100 ms later
    step.at = at + 100;
    session.steps.push_back(step);
    return kRead;
  }
  if (kind == "power") {
    int state = 0;
    if (!ReadInt(w[2], 0, state)) return kUnreadable;
    step.kind = Step::kPower;
    step.keys = static_cast<unsigned long>(static_cast<long>(state));  // back to an int when played
  } else if (kind == "usb") {
    if (!ReadUnsigned(w[2], 0, step.keys)) return kUnreadable;
    if (w.size() == 4 && !ReadUnsigned(w[3], 0, step.driver)) return kUnreadable;
  } else {
    step.kind = Step::kCartridge;
    if (!ReadUnsigned(w[2], 0, step.keys)) return kUnreadable;
  }
  session.steps.push_back(step);
  return kRead;
}

}  // namespace

unsigned long KeyMask(const std::string& name, const std::string& family) {
  static const struct {
    const char* name;
    unsigned long mask;
  } kKeys[] = {
      {"Up", 0x1},      {"Down", 0x2},          {"Right", 0x4},          {"Left", 0x8},        {"A", 0x10},
      {"B", 0x20},      {"LeftShoulder", 0x40}, {"RightShoulder", 0x80}, {"Menu", 0x100},      {"Hint", 0x200},
      {"Pause", 0x400}, {"Brightness", 0x800},  {"VolumeDown", 0x4000},  {"VolumeUp", 0x8000}, {"Home", 0x10000}};
  if (name == "Home" && (family == "SLAT" || family == "ZUK")) return 0x100;
  for (const auto& k : kKeys)
    if (name == k.name) return k.mask;
  return 0;
}

std::vector<Refusal> ReadSession(const std::string& text, Vocabulary vocabulary, Session& session) {
  std::vector<Refusal> refused;
  std::istringstream lines(text);
  std::string line;
  bool stepsBegun = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string shown = line.substr(0, line.find('#'));  // '#' starts a comment
    std::istringstream words(shown);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    const Verdict verdict = vocabulary == Vocabulary::kFactory ? ReadFactoryLine(w, shown, stepsBegun, session)
                                                               : ReadTimedLine(w, shown, session);
    if (verdict != kRead) refused.push_back({number, line, verdict == kUnknown});
  }
  return refused;
}

bool ParseSession(const std::string& text, Session& session, std::string& error) {
  const std::vector<Refusal> refused = ReadSession(text, Vocabulary::kFactory, session);
  if (refused.empty()) return true;
  error = "line " + std::to_string(refused[0].number) + ": " + refused[0].line;
  return false;
}

}  // namespace pxsession
