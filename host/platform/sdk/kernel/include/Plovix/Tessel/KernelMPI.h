// SDK kernel service: clock, sleep, watchdog, modules, timers, tasks, locks, folders.
#pragma once
#include <vector>
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

class TESSEL_API CKernelMPI {
 public:
  CKernelMPI();
  ~CKernelMPI();

  uint64_t GetElapsedTimeAsUSecs() const;
  unsigned long GetElapsedTimeAsMSecs() const;  // 32-bit counter, wraps
  tErrType GetElapsedAsSec(unsigned long& seconds) const;
  tErrType GetElapsedTimeAsStructure(current_time& now) const;
  void TaskSleep(unsigned long msecs) const;
  void KeepWatchdogAlive() const;

  unsigned long LoadModule(const Glib::ustring& path) const;
  void* RetrieveSymbolFromModule(unsigned long handle, const Glib::ustring& symbol) const;
  tErrType UnloadModule(unsigned long handle) const;

  tTimerHndl CreateTimer(pfnTimerCallback callback, const tTimerProperties& props, const char* name);
  tErrType StartTimer(tTimerHndl timer, const tTimerProperties& props);
  tErrType StopTimer(tTimerHndl timer);
  tErrType DestroyTimer(tTimerHndl timer);

  tErrType CreateTask(tTaskHndl& task, const tTaskProperties& props, const char* name);
  tErrType JoinTask(tTaskHndl task, void*& result);
  // Asks the task to end; it ends where it next sleeps (TaskSleep), and the call returns once
  // it has ended (at once when a task cancels itself).
  tErrType CancelTask(tTaskHndl task);

  tErrType InitMutexAttributeObject(tMutexAttr& attr);
  tErrType InitMutex(tMutex& mutex, const tMutexAttr& attr);
  tErrType LockMutex(tMutex& mutex);
  tErrType TryLockMutex(tMutex& mutex);
  tErrType UnlockMutex(tMutex& mutex);
  tErrType DeInitMutex(tMutex& mutex);

  tErrType InitCondAttr(tCondAttr& attr);
  tErrType InitCond(tCond& cond, const tCondAttr& attr);
  tErrType WaitOnCond(tCond& cond, tMutex& mutex);
  tErrType SignalCond(tCond& cond);
  tErrType DestroyCond(tCond& cond);

  // A block of `size` bytes, or null; released with Free.
  void* Malloc(unsigned long size) const;
  void Free(void* block) const;

  bool IsDirectory(const Glib::ustring& path) const;
  // Full logical paths of the folder's entries, "." and ".." excluded.
  std::vector<CPath> GetFilesInDirectory(const Glib::ustring& path) const;
};

}  // namespace Tessel
}  // namespace Plovix
