#pragma once
// The session manager's request to end the session as the windows' application
// receives it (QGuiApplication::commitDataRequest): the program's answer refuses the
// end when it may, that is when the session manager lets the program interact. The
// session manager does not say whether the session or the computer ends; the request
// counts as a log-off. UI thread; the application must exist.
#include <QObject>

#include "app/session_end.h"

class TSessionManagerRequests final : public QObject, public ISessionRequests {
  Q_OBJECT

 public:
  TSessionManagerRequests();
  void Listen(std::function<bool(bool logOff)> query) override;

 private:
  std::function<bool(bool logOff)> m_query;
};
