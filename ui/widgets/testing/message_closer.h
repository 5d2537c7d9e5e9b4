#pragma once
// Closes every message box (the suite's message dialog or a Qt message box) that opens
// while it lives, recording its texts, so that a test can drive a dialog whose checks
// answer with messages and then see what was said. Main thread; it looks from the
// event loop, so the dialog's own modal loop runs meanwhile.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "ui/widgets/msg_dialog.h"

class TMessageCloser final {
 public:
  TMessageCloser() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start(5);
  }
  // The texts of the boxes closed so far, their labels joined by "|".
  QStringList texts;
  // Whether a text seen holds part.
  bool saw(const QString& part) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& t) { return t.contains(part); });
  }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (!qobject_cast<QMessageBox*>(modal) && !qobject_cast<TShowMsgDialog*>(modal)) return;
    QString text;
    for (const QLabel* label : modal->findChildren<QLabel*>())
      if (!label->text().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("|")) + label->text();
    texts.append(text);
    modal->close();
  }
  QTimer m_timer;
};
