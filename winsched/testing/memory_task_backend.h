#pragma once
// A task service in memory for tests: folders, definitions as XML texts, their
// run-time state, and a log of the operations that changed something. A name
// listed in failNames makes every operation on it fail with failCode.
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "winsched/task_backend.h"

class TMemoryTaskBackend final : public ITaskBackend {
 public:
  struct TStored {
    QString xml;
    TTaskRuntime runtime;
  };

  bool running = true;
  QString currentUser = QStringLiteral("me");
  QString password = QStringLiteral("secret");  // the account's password
  QStringList calls;                            // "register Name", "run Name", ...
  QStringList failNames;
  HRESULT failCode = kHrAccessDenied;
  QMap<QString, QMap<QString, TStored>> folders{{QStringLiteral("\\"), {}}};

  bool ServiceRunning() override { return running; }
  void Connect() override;
  QStringList FolderNames(const QString& folder) override;
  QStringList TaskNames(const QString& folder) override;
  QString TaskXml(const QString& folder, const QString& name) override;
  TTaskRuntime Runtime(const QString& folder, const QString& name) override;
  void RegisterTask(const QString& folder, const QString& name, const QString& xml,
                    TLogonType logonType, const QString& user, const QString& pwd) override;
  void DeleteTask(const QString& folder, const QString& name) override;
  void SetEnabled(const QString& folder, const QString& name, bool enabled) override;
  void RunTask(const QString& folder, const QString& name) override;
  void StopTask(const QString& folder, const QString& name) override;
  void CreateFolder(const QString& folder, const QString& name) override;
  void DeleteFolder(const QString& folder, const QString& name) override;

  // Puts a definition in place as it is, without checks (also a corrupt one).
  void Put(const QString& name, const QString& xml, const QString& folder = QStringLiteral("\\"));

 private:
  TStored& Find(const QString& folder, const QString& name);
};
