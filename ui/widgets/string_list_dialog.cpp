/*
 * Runs one shared dialog in two forms, switched by window flags and by showing or hiding the
 * bottom row. The modal form goes through prepare and exec; the live list goes through prepareList
 * and show, then grows by AddListItem until it is hidden. The free functions reach the dialog
 * through Instance, and only the two that show it create it. Both forms use the same list widget,
 * so each setup empties it first.
 */
#include "ui/widgets/string_list_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"

namespace {

// The QPointer turns null by itself when the dialog is deleted, so a stale pointer is never handed
// out.
QPointer<TShowStringListDialog>& Instance() {
  static QPointer<TShowStringListDialog> dialog;
  return dialog;
}

// Runs while the application object is being destroyed, before its widgets go.
void FreeInstance() { delete Instance().data(); }

TShowStringListDialog& EnsureInstance() {
  if (Instance().isNull()) {
    Instance() = new TShowStringListDialog;
    // Registered with each dialog made; a further run finds a null pointer, and deleting that does
    // nothing.
    qAddPostRoutine(FreeInstance);
  }
  return *Instance();
}

constexpr Qt::WindowFlags kModalFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
// No close box: the run that feeds the list closes it.
constexpr Qt::WindowFlags kStatusFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

}  // namespace

TShowStringListDialog::TShowStringListDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ShowStringListDialog"));
  setWindowFlags(kModalFlags);
  auto* layout = new QVBoxLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("laDesc"));
  m_strings = new QListWidget(this);
  m_strings->setObjectName(QStringLiteral("lbStrings"));
  m_strings->setSelectionMode(QAbstractItemView::SingleSelection);
  m_desc->setBuddy(m_strings);
  m_bottom = new QWidget(this);
  m_bottom->setObjectName(QStringLiteral("paBottom"));
  auto* bottom = new QHBoxLayout(m_bottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  m_status = new QLabel(m_bottom);
  m_status->setObjectName(QStringLiteral("laStatus"));
  m_status->setWordWrap(true);
  // Close gives the same Rejected result as Esc, since the list asks for no decision.
  QPushButton* close = ResultButton(this, DlgTr("Close"), "CancelBtn", true, QDialog::Rejected);
  close->setParent(m_bottom);
  close->setMinimumWidth(101);
  bottom->addWidget(m_status, 1);
  bottom->addWidget(close);
  layout->addWidget(m_desc);
  layout->addWidget(m_strings, 1);
  layout->addWidget(m_bottom);
  resize(449, 265);
  finishSetup();
}

void TShowStringListDialog::prepare(const QPoint& pos, const QString& titel, const QString& desc,
                                    const QString& status, const QStringList& strList) {
  // The dialog may still be up as the live list. It is hidden before its flags change, and exec
  // shows it again in the modal form.
  if (isVisible()) hide();
  setWindowFlags(kModalFlags);
  setWindowTitle(titel);
  m_desc->setText(desc);
  m_status->setText(status);
  m_strings->clear();
  m_strings->addItems(strList);
  // Undoes the hide of prepareList; without it the modal form would come up without its status
  // text and Close button.
  m_bottom->show();
  placeAt(pos);
  m_strings->setFocus();
}

void TShowStringListDialog::Execute(const QPoint& pos, const QString& titel, const QString& desc,
                                    const QString& status, const QStringList& strList) {
  prepare(pos, titel, desc, status, strList);
  exec();
}

void TShowStringListDialog::ShowList(TStatusListPos pos, const QString& titel,
                                     const QString& desc) {
  prepareList(pos, titel, desc);
  show();
}

void TShowStringListDialog::prepareList(TStatusListPos pos, const QString& titel,
                                        const QString& desc) {
  if (isVisible()) hide();
  setWindowFlags(kStatusFlags);
  setWindowTitle(titel);
  m_desc->setText(desc);
  m_strings->clear();
  // The status label sits in this row too, so its old text needs no clearing here.
  m_bottom->hide();
  // Picks the screen under the window's centre; when that point lies on no screen the result is
  // null and the primary screen is used.
  const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  move(StatusListCorner(pos, screen->availableGeometry(), frameGeometry().size()));
}

void TShowStringListDialog::AddListItem(const QString& s) {
  m_strings->addItem(s);
  // Keeps the newest line in view as the list grows.
  m_strings->scrollToBottom();
}

// Hiding keeps the dialog and its list widget, so a line added afterwards still lands in the list
// and stays until the next setup clears it.
void TShowStringListDialog::CloseLIst() { hide(); }

void ShowStringListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                          const QString& status, const QStringList& strList) {
  EnsureInstance().Execute(pos, titel, desc, status, strList);
}

void ShowStatusList(TStatusListPos pos, const QString& titel, const QString& desc) {
  EnsureInstance().ShowList(pos, titel, desc);
}

void AddStatusListItem(const QString& s) {
  // Uses Instance rather than EnsureInstance, so that adding a line never creates a window.
  if (TShowStringListDialog* dialog = Instance().data()) dialog->AddListItem(s);
}

void CloseStatusList() {
  if (TShowStringListDialog* dialog = Instance().data()) dialog->CloseLIst();
}

TShowStringListDialog* StatusListDialogForTests() { return Instance().data(); }
