#include "app/widgets/session_manager_requests.h"

#include <QGuiApplication>
#include <QSessionManager>

TSessionManagerRequests::TSessionManagerRequests() {
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // Only a program allowed to interact may cancel the end of the session; without
    // that, the session ends and logind's announcement is all that remains.
    if (!m_query || !manager.allowsInteraction()) return;
    if (!m_query(true)) manager.cancel();
    manager.release();
  });
}

void TSessionManagerRequests::Listen(std::function<bool(bool logOff)> query) {
  m_query = std::move(query);
}
