// Kernel service stand-in: real threads and locks, dlopen modules, the host clock.
#include "Plovix/Tessel/KernelMPI.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <map>
#include <mutex>

#include <atomic>

#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/KernelControl.h"
#include "Tasks.h"
#include "TimerService.h"
#include "pxos/FileSystem.h"
#include "pxos/Rtc.h"

namespace Plovix {
namespace Tessel {

namespace {
// Counts KeepWatchdogAlive calls. The incremented value is passed to Host::NotifyTurn as the turn
// number. It is atomic, so WatchdogFeeds can read it from any thread.
std::atomic<int> gWatchdogFeeds{0};

// Module handles are small non-zero integers, not pointers (they travel in 32-bit words).
struct ModuleTable {
  // Guards both the map and `next`, so handing out an id and storing its entry happen as one step.
  std::mutex lock;
  std::map<unsigned long, void*> handles;
  // Starts at 1 so that 0 is left to mean a failed LoadModule. It only grows, so an unloaded id is
  // never handed out again.
  unsigned long next = 1;
};
ModuleTable& Modules() {
  // Created on first use and never deleted, so the table outlives static destruction.
  static ModuleTable* table = new ModuleTable;
  return *table;
}

}  // namespace

namespace Host {
int WatchdogFeeds() { return gWatchdogFeeds; }
// Forwards to the shared timer service. Settle returns at once if no timer was ever created.
// Created counts ids handed out, so destroyed timers still count.
void SettleTimers() { TimerService::Instance().Settle(); }
int TimersCreated() { return TimerService::Instance().Created(); }
int TimersStarted() { return TimerService::Instance().Started(); }
}  // namespace Host

CKernelMPI::CKernelMPI() {}
CKernelMPI::~CKernelMPI() {}

uint64_t CKernelMPI::GetElapsedTimeAsUSecs() const { return Host::NowUSecs(); }

// Converts microseconds to whole milliseconds, then keeps only the low 32 bits. For example,
// 5,000,999 µs gives 5000. After 2^32 ms the value starts again from 0.
unsigned long CKernelMPI::GetElapsedTimeAsMSecs() const { return static_cast<uint32_t>(Host::NowUSecs() / 1000u); }

tErrType CKernelMPI::GetElapsedAsSec(unsigned long& seconds) const {
  // Only the low 32 bits of the calendar time are kept, and the call always reports kNoErr.
  seconds = static_cast<uint32_t>(pxos::CalendarTime());
  return kNoErr;
}

tErrType CKernelMPI::GetElapsedTimeAsStructure(current_time& now) const {
  time_t t = pxos::CalendarTime();
  struct tm tmv;
  // localtime_r is the re-entrant form. The fields are copied as struct tm defines them: the month
  // runs 0 to 11 and the year counts from 1900.
  localtime_r(&t, &tmv);
  now.sec = tmv.tm_sec;
  now.min = tmv.tm_min;
  now.hour = tmv.tm_hour;
  now.mday = tmv.tm_mday;
  now.mon = tmv.tm_mon;
  now.year = tmv.tm_year;
  now.wday = tmv.tm_wday;
  now.yday = tmv.tm_yday;
  now.isdst = tmv.tm_isdst;
  return kNoErr;
}

void CKernelMPI::TaskSleep(unsigned long msecs) const {
  // Host::TaskSleep returns false when the caller is not a task made by CreateTask, and only then
  // does the plain host sleep run. Inside a task, a cancelled sleep ends the thread and never
  // returns here.
  if (!Host::TaskSleep(msecs)) Host::SleepMSecs(msecs);
}

// One feed per update turn of the main loop: what tests scheduled for that turn is delivered.
void CKernelMPI::KeepWatchdogAlive() const { Host::NotifyTurn(++gWatchdogFeeds); }

unsigned long CKernelMPI::LoadModule(const Glib::ustring& path) const {
  // RTLD_NOW resolves every symbol at load, so an unresolved one makes the load fail and return 0.
  // RTLD_LOCAL keeps the module's symbols out of the lookups made for later loads.
  void* h = pxos::Dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return 0;
  ModuleTable& m = Modules();
  std::lock_guard<std::mutex> g(m.lock);
  unsigned long id = m.next++;
  m.handles[id] = h;
  return id;
}

void* CKernelMPI::RetrieveSymbolFromModule(unsigned long handle, const Glib::ustring& symbol) const {
  ModuleTable& m = Modules();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.handles.find(handle);
  // An unknown or already unloaded handle gives null without reaching dlsym. The lookup stays
  // under the lock, so UnloadModule cannot close the module in the middle of it.
  if (it == m.handles.end()) return nullptr;
  return dlsym(it->second, symbol.c_str());
}

tErrType CKernelMPI::UnloadModule(unsigned long handle) const {
  ModuleTable& m = Modules();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.handles.find(handle);
  if (it == m.handles.end()) return kInvalidParamErr;
  // The entry is erased once dlclose has run, so any later use of this handle gets
  // kInvalidParamErr or null.
  dlclose(it->second);
  m.handles.erase(it);
  return kNoErr;
}

// The properties and the name are ignored. Only the callback is registered, and the first timer
// ever created starts the timer thread.
tTimerHndl CKernelMPI::CreateTimer(pfnTimerCallback callback, const tTimerProperties&, const char*) {
  return Host::TimerService::Instance().Create(callback);
}

tErrType CKernelMPI::StartTimer(tTimerHndl timer, const tTimerProperties& props) {
  // The delay is in microseconds. Seconds are widened to 64 bits before the multiply, and
  // nanoseconds are truncated. For example, 2 s and 1,500,999 ns give 2,001,500 µs. The timer is
  // one-shot, and starting an armed timer again moves its deadline.
  uint64_t delay = static_cast<uint64_t>(props.seconds) * 1000000u + props.nanoseconds / 1000u;
  return Host::TimerService::Instance().Start(timer, delay) ? kNoErr : kInvalidParamErr;
}

// Stop only disarms, so the same handle can be started again. Destroy removes the timer. Both give
// kInvalidParamErr for an unknown handle.
tErrType CKernelMPI::StopTimer(tTimerHndl timer) {
  return Host::TimerService::Instance().Stop(timer) ? kNoErr : kInvalidParamErr;
}

tErrType CKernelMPI::DestroyTimer(tTimerHndl timer) {
  return Host::TimerService::Instance().Destroy(timer) ? kNoErr : kInvalidParamErr;
}

tErrType CKernelMPI::CreateTask(tTaskHndl& task, const tTaskProperties& props, const char*) {
  return Host::CreateTask(task, props);
}

// On a frozen clock the driver thread's join moves virtual time on until the task ends. The handle
// is then removed, so a second join, or a task joining itself, gets kInvalidParamErr.
tErrType CKernelMPI::JoinTask(tTaskHndl task, void*& result) { return Host::JoinTask(task, result); }

tErrType CKernelMPI::CancelTask(tTaskHndl task) { return Host::CancelTask(task); }

// The pthread return codes pass straight through: 0 on success, otherwise the errno value pthread
// gives, such as EBUSY from TryLockMutex on a held mutex.
tErrType CKernelMPI::InitMutexAttributeObject(tMutexAttr& attr) { return pthread_mutexattr_init(&attr); }
tErrType CKernelMPI::InitMutex(tMutex& mutex, const tMutexAttr& attr) { return pthread_mutex_init(&mutex, &attr); }
tErrType CKernelMPI::LockMutex(tMutex& mutex) { return pthread_mutex_lock(&mutex); }
tErrType CKernelMPI::TryLockMutex(tMutex& mutex) { return pthread_mutex_trylock(&mutex); }
tErrType CKernelMPI::UnlockMutex(tMutex& mutex) { return pthread_mutex_unlock(&mutex); }
tErrType CKernelMPI::DeInitMutex(tMutex& mutex) { return pthread_mutex_destroy(&mutex); }
tErrType CKernelMPI::InitCondAttr(tCondAttr& attr) { return pthread_condattr_init(&attr); }
tErrType CKernelMPI::InitCond(tCond& cond, const tCondAttr& attr) { return pthread_cond_init(&cond, &attr); }
tErrType CKernelMPI::WaitOnCond(tCond& cond, tMutex& mutex) {
  // Marking the task as waiting before it blocks lets the virtual clock move on. EndCondWait runs
  // only if this returned true.
  const bool task = Host::BeginCondWait(&cond);
  const int rc = pthread_cond_wait(&cond, &mutex);
  if (task) Host::EndCondWait();
  return rc;
}
tErrType CKernelMPI::SignalCond(tCond& cond) {
  // Called before the signal, so the woken task is already marked running when it resumes and the
  // driver waits for it to sleep again. It marks at most one waiting task.
  Host::CondSignalled(&cond);
  return pthread_cond_signal(&cond);
}
tErrType CKernelMPI::DestroyCond(tCond& cond) { return pthread_cond_destroy(&cond); }

bool CKernelMPI::IsDirectory(const Glib::ustring& path) const {
  struct stat st;
  // A path that cannot be stat'ed counts as not a folder.
  return pxos::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<CPath> CKernelMPI::GetFilesInDirectory(const Glib::ustring& path) const {
  std::vector<CPath> entries;
  DIR* dir = pxos::Opendir(path.c_str());
  // A folder that cannot be opened gives the same empty vector as an empty folder.
  if (dir == nullptr) return entries;
  std::string base = path.raw();
  // Ensures exactly one slash between folder and entry. For example, "/data" or "/data/" with
  // "a.bin" both give "/data/a.bin". Entries keep readdir's order and are not sorted.
  if (base.empty() || base.back() != '/') base += '/';
  while (dirent* e = readdir(dir)) {
    if (std::string(e->d_name) == "." || std::string(e->d_name) == "..") continue;
    entries.push_back(CPath(base + e->d_name));
  }
  closedir(dir);
  return entries;
}

}  // namespace Tessel
}  // namespace Plovix
