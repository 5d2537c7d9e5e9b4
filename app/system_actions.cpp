#include "app/system_actions.h"

#include <QFile>
#include <QThread>
#include <cstdio>

#include "app/app_log.h"
#include "foundation/program_info.h"
#include "foundation/system_services.h"

void TQuietSystemActions::WriteEvent(int type, quint32 eventId, const QStringList& strings) {
  WriteEventLog(QString::fromLatin1(kv::kProductName), static_cast<quint16>(type), 1, eventId, strings);
}

void TQuietSystemActions::ShowError(const QString& text) { qCWarning(lcApp).noquote() << text; }

bool TQuietSystemActions::Confirm(const QString& text) {
  qCInfo(lcApp).noquote() << "not asked in a quiet run:" << text;
  return false;
}

void TQuietSystemActions::ShowLog(const QString& fileName) {
  QFile file(fileName);
  if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    qCWarning(lcApp).noquote() << "no log to show:" << fileName;
    return;
  }
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bytes.replace("\r\n", "\n");
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
  std::fflush(m_out);
}

void TQuietSystemActions::WaitSeconds(int seconds) {
  for (int i = 0; i < seconds; ++i) QThread::sleep(1);
}

bool TQuietSystemActions::RequestPower(TPowerAction action) { return RequestPowerAction(action); }

int TQuietSystemActions::LoggedOnSessionCount() { return GetLoggedOnSessionCount(); }
