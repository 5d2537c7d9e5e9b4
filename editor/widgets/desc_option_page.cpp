/*
 * Edits the task description as plain text, which Read splits into lines and Fill joins again.
 */
#include "editor/widgets/desc_option_page.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/translate.h"

TDescOptionPage::TDescOptionPage(QWidget* parent)
    : TOptionPageWidget("tsDesc", Tr("Task description"), parent) {
  m_desc = Named(new QPlainTextEdit(this), "meDesc");
  m_desc->setTabChangesFocus(true);
  Body()->addWidget(m_desc);
  Watch(m_desc);
}

void TDescOptionPage::Read(TOptionPage& page) const {
  page.DescLines = m_desc->toPlainText().split(u'\n');
  // Empty lines at the end are dropped: "a", Enter, Enter splits into three parts and is stored as
  // one.
  while (!page.DescLines.isEmpty() && page.DescLines.constLast().isEmpty())
    page.DescLines.removeLast();
}

void TDescOptionPage::Fill(const TOptionPage& page, const TControlStates&) {
  // The text is set only when it differs, so that typing keeps its cursor.
  const QString text = page.DescLines.join(u'\n');
  // Both sides are trimmed because Read drops trailing empty lines; otherwise a fresh Enter at the
  // end would be undone.
  if (m_desc->toPlainText().trimmed() != text.trimmed()) m_desc->setPlainText(text);
}
