#pragma once
// A notification area on the test's own X server: trayer started by the test and
// killed by its process id at the end. None offscreen or where trayer is missing;
// tests of the icon itself skip then.
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "platform/child_process.h"

class TTrayArea {
 public:
  TTrayArea() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
      return;
    TStartStep step{};
    int error = 0;
    m_trayer =
        TChildProcess::Start(ChildSpecOf(QStringLiteral("trayer"),
                                         {"--edge", "top", "--align", "right", "--height", "24"},
                                         TChildOutput::kCaptureBoth),
                             step, error);
    for (int i = 0; m_trayer && i < 400 && !QSystemTrayIcon::isSystemTrayAvailable(); ++i)
      QTest::qWait(25);
  }
  ~TTrayArea() {
    if (m_trayer) m_trayer->kill();
  }
  TTrayArea(const TTrayArea&) = delete;
  TTrayArea& operator=(const TTrayArea&) = delete;
  bool Available() const { return m_trayer && QSystemTrayIcon::isSystemTrayAvailable(); }

 private:
  std::unique_ptr<TChildProcess> m_trayer;
};
