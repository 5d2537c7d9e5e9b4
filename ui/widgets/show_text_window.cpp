/*
 * Builds a read-only text box over a row holding the OK button. Execute fills both through
 * prepare, then either blocks in exec or shows the window, waits and closes it. ShowTextWindow
 * makes a fresh window on the stack for each call, so nothing carries over between texts.
 */
#include "ui/widgets/show_text_window.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/wait_seconds.h"

TfrmShow::TfrmShow(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("frmShow"));
  setWindowTitle(DlgTr("Show text"));
  auto* layout = new QVBoxLayout(this);
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("memShow"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_buttons = new QWidget(this);
  m_buttons->setObjectName(QStringLiteral("panButtons"));
  auto* row = new QHBoxLayout(m_buttons);
  row->setContentsMargins(0, 0, 0, 0);
  QPushButton* ok = ResultButton(this, DlgTr("OK"), "btnOK", true, QDialog::Accepted);
  // The button lives inside the row's widget, so prepare takes OK away by hiding m_buttons alone.
  ok->setParent(m_buttons);
  ok->setMinimumWidth(71);
  m_ok = ok;
  row->addStretch(1);
  row->addWidget(ok);
  layout->addWidget(m_text, 1);
  layout->addWidget(m_buttons);
  resize(496, 283);
  finishSetup();
}

void TfrmShow::prepare(const QString& title, const QString& text, int delay) {
  setWindowTitle(title);
  // Works on a copy because replace changes the string in place: "a\r\nb" becomes "a\nb", while a
  // lone "\r" is left alone.
  m_text->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  m_buttons->setVisible(delay == 0);
  placeAt(DefaultPos);
  if (delay == 0) m_ok->setFocus();
}

void TfrmShow::Execute(const QString& title, const QString& text, int delay) {
  if (text.isEmpty()) return;
  prepare(title, text, delay);
  if (delay == 0) {
    exec();
    return;
  }
  show();
  WaitSeconds(delay);
  close();
}

void ShowTextWindow(const QString& title, const QString& text, int delay) {
  TfrmShow window;
  window.Execute(title, text, delay);
}
