/*
 * Moves values between a page's controls and the attached TOptionPage. Show goes from values to
 * controls, Changed from controls to values, and m_filling keeps the first from setting off the
 * second. Until Attach supplies a page, both return at once.
 */
#include "editor/widgets/option_page_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/widgets/control_binding.h"

TOptionPageWidget::TOptionPageWidget(const char* name, const QString& title, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 0, 0);
  auto* heading = new QLabel(title, this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  m_body = new QVBoxLayout;
  layout->addLayout(m_body);
  layout->addStretch(1);
}

void TOptionPageWidget::Attach(TOptionPage* page, TEditorSession* session) {
  m_page = page;
  m_session = session;
}

void TOptionPageWidget::Show(const TControlStates& states) {
  if (!m_page) return;
  // Filling emits signals such as textChanged and valueChanged, which lead to Changed. Without
  // this flag a half-filled page would be read back over the values.
  m_filling = true;
  ShowControlStates(*this, states);
  Fill(*m_page, states);
  m_filling = false;
}

void TOptionPageWidget::Changed(const std::function<void(TOptionPage&)>& rule) {
  if (m_filling || !m_page) return;
  // Read comes before the rule, so that the rule sees the new input and its adjustments are not
  // overwritten by the controls.
  Read(*m_page);
  if (rule) rule(*m_page);
  Q_EMIT Edited();
}

void TOptionPageWidget::Watch(QAbstractButton* button, std::function<void(TOptionPage&)> rule) {
  connect(button, &QAbstractButton::clicked, this, [this, rule] { Changed(rule); });
}

void TOptionPageWidget::Watch(QLineEdit* edit) {
  // textEdited reports only the user's edits; setText does not emit it.
  connect(edit, &QLineEdit::textEdited, this, [this] { Changed({}); });
}

void TOptionPageWidget::Watch(QPlainTextEdit* edit) {
  // textChanged also fires when the text is set by code, so here m_filling is what tells the two
  // apart.
  connect(edit, &QPlainTextEdit::textChanged, this, [this] { Changed({}); });
}

void TOptionPageWidget::Watch(QSpinBox* spin, std::function<void(TOptionPage&)> rule) {
  connect(spin, &QSpinBox::valueChanged, this, [this, rule] { Changed(rule); });
}
