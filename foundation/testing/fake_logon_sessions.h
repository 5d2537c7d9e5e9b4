#pragma once
// Logon sessions as logind and /proc would report them, set by the test. A fresh one
// reaches logind and knows no session, so that the session's facts are unknown.
#include <unistd.h>

#include <QDateTime>

#include "foundation/system_services.h"

class TFakeLogonSessions final : public ILogonSessions {
 public:
  // One active user session, this process's own, begun at since.
  static TFakeLogonSessions LoggedOnAt(const QDateTime& since) {
    TFakeLogonSessions fake;
    TLogindSession s;
    s.id = QStringLiteral("7");
    s.userName = QStringLiteral("user");
    s.sessionClass = QStringLiteral("user");
    s.active = true;
    s.since = since;
    fake.sessions = {s};
    fake.current = s.id;
    return fake;
  }

  bool reachable = true;
  QList<TLogindSession> sessions;
  QString current;
  QList<quint32> processIds;
  mutable pid_t excluded = -1;

  bool listSessions(QList<TLogindSession>& out) const override {
    out = sessions;
    return reachable;
  }
  QString currentSessionId() const override { return current; }
  int processSessionIds(pid_t exclude, QList<quint32>& ids) const override {
    excluded = exclude;
    ids = processIds;
    return 0;
  }
};
