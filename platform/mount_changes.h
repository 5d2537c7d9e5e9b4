#pragma once
// Tells the window that shows the availability of folders when a file system was
// mounted or unmounted (a stick plugged in, a share connected), so that it can check
// its folders again. The kernel marks the mount table /proc/self/mountinfo with an
// exceptional condition after each change of it. Lives on the thread that made it.
#include <QObject>
#include <QString>

#include "platform/file_descriptor.h"

class QSocketNotifier;

class TMountChanges final : public QObject {
  Q_OBJECT
 public:
  // Watches the mount table at mountInfo; a table that cannot be opened is not
  // watched, and Changed is never sent.
  explicit TMountChanges(QObject* parent = nullptr,
                         const QString& mountInfo = QStringLiteral("/proc/self/mountinfo"));
  ~TMountChanges() override;

  bool WatchingForTests() const { return m_table.Get() >= 0; }

 Q_SIGNALS:
  // A file system was mounted or unmounted since the last signal.
  void Changed();

 private:
  void Notice();

  TFileDescriptor m_table;
  QSocketNotifier* m_notifier = nullptr;
};
