#pragma once
// The service behind the task wrapper: where definitions are registered, listed,
// started and removed. Two implementations: the Linux store with its user timers
// (task_store.h) and an in-memory fake for tests (testing/memory_task_backend.h).
//
// Folder paths are "\" for the root and "\name" below it. Every operation that
// fails throws EOleSysError with the result code and a message; none returns a
// failure silently. One thread at a time.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

#include "foundation/date_time.h"
#include "winsched/task_codes.h"

// Result codes of the scheduling layer (32-bit, negative when failing).
using HRESULT = std::int32_t;
inline constexpr HRESULT kHrOk = 0;
inline constexpr HRESULT kHrServiceNotRunning = static_cast<HRESULT>(0x80041315u);
inline constexpr HRESULT kHrMalformedXml = static_cast<HRESULT>(0x8004131Au);
inline constexpr HRESULT kHrAccessDenied = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT kHrFileNotFound = static_cast<HRESULT>(0x80070002u);
inline constexpr HRESULT kHrInvalidArg = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT kHrNotSupported = static_cast<HRESULT>(0x80070032u);
inline constexpr HRESULT kHrLogonFailure = static_cast<HRESULT>(0x8007052Eu);  // 1326
inline constexpr HRESULT kHrAlreadyExists = static_cast<HRESULT>(0x800700B7u);
// The code of a system error (platform/win_error.h) in the Windows facility.
HRESULT HResultFromWin32(std::uint32_t code);

// A failed call into the scheduling service: the message and the result code.
class EOleSysError : public std::runtime_error {
 public:
  EOleSysError(const QString& message, HRESULT code)
      : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
  HRESULT ErrorCode() const { return m_code; }
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
  HRESULT m_code;
};

// The text of a result code: the scheduling service's own codes, then the system
// error texts (foundation/system_error.h) by the low word of the Windows facility.
QString SchedulerErrorText(HRESULT code);
// Throws EOleSysError with SchedulerErrorText (code).
[[noreturn]] void ThrowSchedulerError(HRESULT code);

// What the service knows of a registered task besides its definition.
struct TTaskRuntime {
  int state = 3;  // stored task state (task_codes.h): 1 disabled, 3 ready, 4 running
  TDateTime lastRun = 0;
  int lastResult = 0;
  TDateTime nextRun = 0;
  int missedRuns = 0;
};

class ITaskBackend {
 public:
  virtual ~ITaskBackend() = default;
  // Whether the service manager answers; never throws.
  virtual bool ServiceRunning() = 0;
  // Connects as the current user; throws when the service cannot be reached.
  virtual void Connect() = 0;
  // Throws kHrFileNotFound for a folder that does not exist.
  virtual QStringList FolderNames(const QString& folder) = 0;
  virtual QStringList TaskNames(const QString& folder) = 0;
  virtual QString TaskXml(const QString& folder, const QString& name) = 0;
  virtual TTaskRuntime Runtime(const QString& folder, const QString& name) = 0;
  // Creates or replaces the task. Tasks run as the current user: ltPassword and
  // ltTokenPassword check the password (kHrLogonFailure when wrong) and never keep
  // it; another user's name gives kHrAccessDenied.
  virtual void RegisterTask(const QString& folder, const QString& name, const QString& xml,
                            TLogonType logonType, const QString& user, const QString& password) = 0;
  virtual void DeleteTask(const QString& folder, const QString& name) = 0;
  virtual void SetEnabled(const QString& folder, const QString& name, bool enabled) = 0;
  virtual void RunTask(const QString& folder, const QString& name) = 0;
  virtual void StopTask(const QString& folder, const QString& name) = 0;
  virtual void CreateFolder(const QString& folder, const QString& name) = 0;
  virtual void DeleteFolder(const QString& folder, const QString& name) = 0;
};

// Checks the password of a user account; the password is neither kept nor logged.
class IPasswordChecker {
 public:
  virtual ~IPasswordChecker() = default;
  virtual bool CheckPassword(const QString& user, const QString& password) = 0;
};
