// Writers killed with SIGKILL at random moments, the moments sized from the time one write
// takes on this machine (measured as the rounds go), never from a fixed budget.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>

namespace crashtest {

// What one killed writer did: it started versions first .. first + begun - 1 and saw the
// writes of the first `finished` of them return.
struct KilledWriter {
  uint32_t first = 0;
  uint32_t begun = 0;
  uint32_t finished = 0;
  bool InWrite() const { return begun > finished; }
  uint32_t LastBegun() const { return first + begun - 1; }
  // Whether a file that held version `before` when the writer started may hold v now: the
  // last version whose write returned (`before` when none did), or the one it was killed in
  // once that one had replaced the file.
  bool MayHold(uint32_t v, uint32_t before) const {
    return v == (finished > 0 ? first + finished - 1 : before) || v == LastBegun();
  }
};
inline std::ostream& operator<<(std::ostream& out, const KilledWriter& k) {
  return out << "versions " << k.first << " to " << k.LastBegun() << " begun, " << k.finished << " finished";
}

// Writes version v; false when the write reports a failure.
using VersionWriter = std::function<bool(uint32_t v)>;
// Checks what a killed writer left and sets the version the next writer starts at.
using KillCheck = std::function<void(const KilledWriter& killed, uint32_t& next)>;

// True while the next version fits: a writer that finds no room idles until it is killed.
using RoomCheck = std::function<bool()>;

// Forks writers that run write(next), write(next + 1), ... and kills each at a random moment
// within a few measured write times; `check` runs after each kill. Stops at the first fatal
// failure or once there were enough kills, whole versions and kills inside a write; a bound
// on the kills turns a run that never gets there into a failure.
void KillWriters(uint32_t next, const VersionWriter& write, const KillCheck& check, const RoomCheck& room = nullptr);

}  // namespace crashtest
