// Elapsed-time log: processor-time stamps written to timelog.txt in the data folder.
#include <cstdio>
#include <ctime>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "pxos/FileSystem.h"

namespace {
// Once timelogdone has run, gTimeLogDone keeps the log from ever reopening in this process.
FILE* gTimeLog = nullptr;
bool gTimeLogDone = false;
clock_t gStartClock = 0;
clock_t gLastClock = 0;
}  // namespace

// Mode "w" empties any earlier log. If opening fails, gTimeLog stays null and every timelog call
// does nothing.
void timelogbegin() {
  if (gTimeLogDone || gTimeLog != nullptr) return;
  const Glib::ustring path = CSystemData::Instance()->GetDataPath() + "/timelog.txt";
  gTimeLog = pxos::FopenWritable(path.c_str(), "w");
  if (gTimeLog == nullptr) {
    fputs("Erp, can't open log file\n", stderr);
    return;
  }
  gStartClock = gLastClock = clock();
}

void timelog(char const* text) {
  if (gTimeLogDone || gTimeLog == nullptr) return;
  clock_t now = clock();
  int32_t sinceStart = static_cast<int32_t>(now - gStartClock);
  int32_t sinceLast = static_cast<int32_t>(now - gLastClock);
  // Divides clock ticks by 1e6, which is CLOCKS_PER_SEC on POSIX, to give seconds: 1500000 ticks
  // print as 1.500.
  fprintf(gTimeLog, "%.3lf : %.3lf : %s\n", sinceStart / 1e6, sinceLast / 1e6, text != nullptr ? text : "");
  fflush(gTimeLog);
  gLastClock = now;
}

void timelogdone() {
  if (gTimeLogDone || gTimeLog == nullptr) return;
  fflush(gTimeLog);
  fclose(gTimeLog);
  gTimeLog = nullptr;
  gTimeLogDone = true;
}
