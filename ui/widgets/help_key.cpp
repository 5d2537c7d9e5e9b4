/*
 * Adds an F1 shortcut to a window that passes its own copy of the topic to ShowHelp and reports
 * failures through ErrorMsg.
 */
#include "ui/widgets/help_key.h"

#include <QShortcut>
#include <QWidget>

#include "foundation/help_file.h"
#include "ui/widgets/msg_dialog.h"

void InstallHelpKey(QWidget& window, const QString& topic) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, &window,
                   [topic] { ShowHelp(topic, [](const QString& text) { ErrorMsg(text, 0); }); });
}
