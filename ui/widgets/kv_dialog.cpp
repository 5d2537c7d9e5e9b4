/*
 * Gives dialogs their shared placement, F11 hint and button set-up. A derived constructor creates
 * its controls, among them those from DialogButton and ResultButton, and then calls finishSetup to
 * adjust the tab stops. Placement reads the one main window pointer shared by the whole program,
 * so SetMainWindow affects each later placeAt.
 */
#include "ui/widgets/kv_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "foundation/system_info.h"
#include "ui/widgets/msg_dialog.h"

namespace {
// A QPointer turns null when its widget is destroyed, so MainWindow() then gives nullptr instead
// of a stale address.
QPointer<QWidget>& MainWindowRef() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

void SetMainWindow(QWidget* window) { MainWindowRef() = window; }
QWidget* MainWindow() { return MainWindowRef().data(); }

void SetReadOnlyTabStops(QWidget& parent, bool value) {
  const Qt::FocusPolicy policy = value ? Qt::StrongFocus : Qt::NoFocus;
  for (QWidget* w : parent.findChildren<QWidget*>()) {
    const auto* edit = qobject_cast<QLineEdit*>(w);
    const auto* memo = qobject_cast<QPlainTextEdit*>(w);
    // Editable fields and other controls keep their policy. NoFocus also stops a click from
    // focusing the widget, not just Tab.
    if (qobject_cast<QLabel*>(w) != nullptr || (edit != nullptr && edit->isReadOnly()) ||
        (memo != nullptr && memo->isReadOnly()))
      w->setFocusPolicy(policy);
  }
}

QPushButton* DialogButton(QWidget* parent, const QString& text, const char* name, bool isDefault) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // Qt turns autoDefault on for buttons inside a dialog, and a focused one would then take Enter
  // from the default button.
  button->setAutoDefault(false);
  button->setDefault(isDefault);
  return button;
}

QPushButton* ResultButton(QDialog* dialog, const QString& text, const char* name, bool isDefault,
                          int result) {
  QPushButton* button = DialogButton(dialog, text, name, isDefault);
  QObject::connect(button, &QPushButton::clicked, dialog,
                   [dialog, result] { dialog->done(result); });
  return button;
}

TKvDialog::TKvDialog(QWidget* parent) : QDialog(parent) {}

void TKvDialog::placeAt(const QPoint& pos, bool above) {
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
  // A hidden main window counts as none, and the primary screen's work area takes its place.
  const QWidget* main = MainWindow();
  const QRect owner = main != nullptr && main->isVisible()
                          ? main->frameGeometry()
                          : QGuiApplication::primaryScreen()->availableGeometry();
  move(PlaceRect(areas, owner, size(), pos, above));
}

QString TKvDialog::focusedHint() const {
  const QWidget* w = focusWidget();
  if (w == nullptr) return {};
  if (!w->toolTip().isEmpty()) return w->toolTip();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->placeholderText();
  return {};
}

void TKvDialog::keyPressEvent(QKeyEvent* event) {
  // Plain F11 is consumed even when there is no hint; with a modifier it goes on to QDialog like
  // other keys, which handles Enter and Escape.
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    const QString hint = focusedHint();
    if (!hint.isEmpty()) MsgDialog(hint, TMsgDialogType::mdtCustom);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TKvDialog::finishSetup() { SetReadOnlyTabStops(*this, IsScreenReaderActive()); }
