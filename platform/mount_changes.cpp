#include "platform/mount_changes.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

TMountChanges::TMountChanges(QObject* parent, const QString& mountInfo) : QObject(parent) {
  m_table.Reset(::open(mountInfo.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC));
  if (m_table.Get() < 0) return;
  // The kernel reports a change of the table as POLLPRI, which is what an exception
  // notifier waits for.
  m_notifier = new QSocketNotifier(m_table.Get(), QSocketNotifier::Exception, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TMountChanges::Notice);
}

TMountChanges::~TMountChanges() = default;

void TMountChanges::Notice() {
  // Reading the table from its start acknowledges the change, so that the condition
  // is reported again only for the next one.
  char buffer[4096];
  ::lseek(m_table.Get(), 0, SEEK_SET);
  while (::read(m_table.Get(), buffer, sizeof buffer) > 0) {
  }
  Q_EMIT Changed();
}
