// Reading a factory session file.
#include "SessionScript.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pxsession {

// Home on the SLAT and ZUK families returns Menu's 0x100 before the table is searched; on other
// families it gets the table's 0x10000. A name not in the table gives 0, which ParseSession treats
// as a line it can't read.
unsigned long KeyMask(const std::string& name, const std::string& family) {
  static const struct {
    const char* name;
    unsigned long mask;
  } kKeys[] = {{"Up", 0x1},          {"Down", 0x2},        {"Right", 0x4},          {"Left", 0x8},
               {"A", 0x10},          {"B", 0x20},          {"LeftShoulder", 0x40},  {"RightShoulder", 0x80},
               {"Menu", 0x100},      {"Hint", 0x200},      {"Pause", 0x400},        {"Brightness", 0x800},
               {"VolumeDown", 0x4000}, {"VolumeUp", 0x8000}, {"Home", 0x10000}};
  if (name == "Home" && (family == "SLAT" || family == "ZUK")) return 0x100;
  for (const auto& k : kKeys)
    if (name == k.name) return k.mask;
  return 0;
}

bool ParseSession(const std::string& text, Session& session, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  bool stepsBegun = false;
  // number counts every line, blank and comment-only ones included, so the error names the line as
  // it stands in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t hash = line.find('#');
    std::istringstream words(line.substr(0, hash));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    auto fail = [&]() {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    };
    Board& b = session.board;
    const std::string& verb = w[0];
    const bool boardLine = verb == "family" || verb == "platform" || verb == "screen" || verb == "bma222" ||
                           verb == "sdboot";
    if (boardLine) {
      // A board line after any step, or with other than exactly one value, fails the whole parse.
      if (stepsBegun || w.size() != 2) return fail();  // board lines come first
      if (verb == "family") b.family = w[1];
      if (verb == "platform") b.platform = w[1];
      // Only "yes" gives true; any other word sets false without failing.
      if (verb == "bma222") b.bma222 = w[1] == "yes";
      if (verb == "sdboot") b.sdBoot = w[1] == "yes";
      // "800x480" sets width 800 and height 480; anything sscanf can't match as two numbers fails
      // the line.
      if (verb == "screen" && sscanf(w[1].c_str(), "%dx%d", &b.width, &b.height) != 2) return fail();
      continue;
    }
    stepsBegun = true;
    // The text before '#' becomes the text of every step this line adds.
    const std::string shown = line.substr(0, hash);
    auto key = [&](const std::string& name) { return KeyMask(name, b.family); };
    // press adds a down step and then an up step, down adds only the down, release only the up; an
    // unknown key fails the line.
    if ((verb == "press" || verb == "down" || verb == "release") && w.size() == 2 && key(w[1]) != 0) {
      if (verb != "release") session.steps.push_back({Step::kDown, key(w[1]), 0, shown});
      if (verb != "down") session.steps.push_back({Step::kUp, key(w[1]), 0, shown});
    } else if (verb == "hold" && w.size() == 4 && w[2] == "press" && key(w[1]) != 0 && key(w[3]) != 0) {
      // "hold A press B" adds down 0x10, down 0x20, then one up step with both masks, 0x30.
      session.steps.push_back({Step::kDown, key(w[1]), 0, shown});
      session.steps.push_back({Step::kDown, key(w[3]), 0, shown});
      session.steps.push_back({Step::kUp, key(w[1]) | key(w[3]), 0, shown});
    } else if (verb == "headset" && w.size() == 2 && (w[1] == "in" || w[1] == "out")) {
      session.steps.push_back({Step::kHeadset, w[1] == "in" ? 1ul : 0ul, 0, shown});
    } else if (verb == "power" && w.size() == 2 && atoi(w[1].c_str()) >= 0 && atoi(w[1].c_str()) <= 7) {
      session.steps.push_back({Step::kPower, static_cast<unsigned long>(atoi(w[1].c_str())), 0, shown});
    } else if (verb == "accel" && w.size() == 4) {
      Step step{Step::kAccel, 0, 0, shown};
      for (int a = 0; a < 3; ++a) {
        char* end = nullptr;
        // Each axis must be a whole decimal number from -4096 to 4096; trailing characters fail
        // the line.
        const long v = strtol(w[1 + a].c_str(), &end, 10);
        if (*end != '\0' || v < -4096 || v > 4096) return fail();
        step.counts[a] = static_cast<int>(v);
      }
      session.steps.push_back(step);
    } else if (verb == "wait" && w.size() == 2 && atoi(w[1].c_str()) > 0) {
      session.steps.push_back({Step::kWait, 0, atoi(w[1].c_str()), shown});
    } else {
      return fail();
    }
  }
  // Reaching the end succeeds even with no steps; board fields not given keep Board's defaults.
  return true;
}

}  // namespace pxsession
