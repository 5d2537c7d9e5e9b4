/*
 * Carries out the system and user actions of a run without a display through platform functions
 * and terminal lines. The object's state is the output for logs and two inhibitor handles, one
 * that blocks a shutdown and one that delays it, with -1 for none held. A repeated request takes
 * the new handle before it releases the old one, and the destructor releases both.
 */
#include "app/system_actions.h"

#include <QFile>
#include <QThread>
#include <cstdio>

#include "app/app_log.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"
#include "task/terminal_run_ui.h"

void TQuietSystemActions::WriteEvent(int type, quint32 eventId, const QStringList& strings) {
  WriteEventLog(QString::fromLatin1(kv::kProductName), static_cast<quint16>(type), 1, eventId,
                strings);
}

void TQuietSystemActions::ShowError(const QString& text) { WriteLine(text); }

void TQuietSystemActions::WriteLine(const QString& text) { WriteTerminalLine(stderr, text); }

bool TQuietSystemActions::Confirm(const QString& text) {
  qCInfo(lcApp).noquote() << "not asked in a quiet run:" << text;
  return false;
}

bool TQuietSystemActions::ShowLog(const QString& fileName) {
  QFile file(fileName);
  if (fileName.isEmpty()) {
    WriteTerminalLine(stderr, Tr("No log named: -showlog needs a task file or a log name."));
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    WriteTerminalLine(stderr, SafeFormat(Tr("No log to show: \"%s\" cannot be read."), fileName));
    return false;
  }
  // The file is opened without text mode, so a UTF-8 byte order mark and CRLF line ends arrive as
  // stored; both are taken out before the bytes are written.
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bytes.replace("\r\n", "\n");
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
  std::fflush(m_out);
  return true;
}

void TQuietSystemActions::WaitSeconds(int seconds) {
  // Blocks the calling thread; zero or a negative number returns at once.
  for (int i = 0; i < seconds; ++i) QThread::sleep(1);
}

bool TQuietSystemActions::RequestPower(TPowerAction action) { return RequestPowerAction(action); }

int TQuietSystemActions::LoggedOnSessionCount() { return GetLoggedOnSessionCount(); }

bool TQuietSystemActions::BlockShutdown(const QString& why) {
  const int previous = m_inhibitor;
  // The new block is taken before the old one goes, so the session is never unguarded.
  m_inhibitor = InhibitShutdown(QStringLiteral("Korvane"), why);
  ReleaseShutdownInhibitor(previous);
  // The earlier block is gone by now even if the new one was refused, so false means that none is
  // held.
  return m_inhibitor >= 0;
}

void TQuietSystemActions::UnblockShutdown() {
  ReleaseShutdownInhibitor(m_inhibitor);
  // Keeps a second call, such as the destructor's, from releasing the same handle again.
  m_inhibitor = -1;
}

bool TQuietSystemActions::DelayShutdown(const QString& why) {
  const int previous = m_delay;
  // The leading "::" selects the free function; the bare name would find this method.
  m_delay = ::DelayShutdown(QStringLiteral("Korvane"), why);
  ReleaseShutdownInhibitor(previous);
  return m_delay >= 0;
}

void TQuietSystemActions::ReleaseShutdownDelay() {
  ReleaseShutdownInhibitor(m_delay);
  m_delay = -1;
}
