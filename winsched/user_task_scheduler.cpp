/*
 * Builds the store and the scheduler on first use and keeps both in function statics for later
 * calls.
 */
#include "winsched/user_task_scheduler.h"

#include "winsched/pam_password_checker.h"
#include "winsched/task_store.h"

TWinTaskScheduler* UserTaskScheduler(HRESULT* code) {
  static TPamPasswordChecker checker;
  static std::unique_ptr<TTaskStore> store;
  static std::unique_ptr<TWinTaskScheduler> scheduler;
  if (scheduler) return scheduler.get();
  // The store outlives a failed connection, so a retry only repeats InitWinTaskScheduler.
  if (!store) store = std::make_unique<TTaskStore>(TTaskStore::DefaultPaths(), checker);
  HRESULT result = kHrServiceNotRunning;
  try {
    result = InitWinTaskScheduler(*store, scheduler);
  } catch (const EOleSysError& e) {
    result = e.ErrorCode();
  }
  // An empty pointer makes the next call try again.
  if (result < 0) scheduler.reset();
  if (code) *code = result;
  return scheduler.get();
}
