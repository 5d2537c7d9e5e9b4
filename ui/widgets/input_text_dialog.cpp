/*
 * Runs a modal prompt built around a history combo, which holds the entries while the dialog
 * lives. The free routines make the dialog on the stack, hand it any entries first and then call
 * Execute. Execute has prepare set up and size the window, runs it, and on acceptance takes the
 * text from the combo and files it among the entries. Only after that does the caller's list get
 * the entries back.
 */
#include "ui/widgets/input_text_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialog_texts.h"
#include "ui/text_dialog_sizes.h"
#include "ui/widgets/char_table_dialog.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/window_routines.h"

namespace {
constexpr int kDesignWidth = 311;
constexpr int kMaxEntries = 100;  // the most a history list holds
}  // namespace

TInputTextDialog::TInputTextDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("InputTextDialog"));
  setWindowTitle(DlgTr("Edit text"));
  auto* layout = new QVBoxLayout(this);
  m_desc = new QLabel(this);
  m_desc->setObjectName(QStringLiteral("Descriptor"));
  m_text = new THistoryCombo(this);
  m_text->setObjectName(QStringLiteral("TextFeld"));
  // prepare calls UpdateList itself, just before it sets the edit text.
  m_text->AutoUpdate = false;
  m_text->setMaxVisibleItems(15);
  m_desc->setBuddy(m_text);
  auto* buttons = new QHBoxLayout;
  m_charTable = DialogButton(this, DlgTr("C&haracter table"), "CharTabBtn", false);
  buttons->addWidget(m_charTable);
  buttons->addStretch(1);
  buttons->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  layout->addWidget(m_desc);
  layout->addWidget(m_text);
  layout->addLayout(buttons);
  connect(m_charTable, &QPushButton::clicked, this, &TInputTextDialog::pickCharacter);
  m_defWidth = kDesignWidth;
  // Comes last because it walks the child widgets that exist at this moment; a label added later
  // would miss its focus policy.
  finishSetup();
}

void TInputTextDialog::LoadFromIni(const QString& iniName, const QString& section) {
  // With either name empty the combo stays as it is, and EraseSection is not set.
  if (iniName.isEmpty() || section.isEmpty()) return;
  m_text->EraseSection = true;
  m_text->LoadFromIni(iniName, section);
}

void TInputTextDialog::setEntries(const QStringList& list, bool sorted) {
  QStringList entries = list;
  if (sorted) entries.sort(Qt::CaseInsensitive);
  // The limit follows the list within 15 to 100: 3 entries give 15, 40 give 40 and 250 give 100.
  // It is set before the list is assigned.
  m_text->HistoryList().SetMaxLen(std::clamp(static_cast<int>(entries.size()), 15, kMaxEntries));
  m_text->AssignList(entries);
}

QStringList TInputTextDialog::entries() const { return m_text->HistoryList().Entries(); }

void TInputTextDialog::prepare(const QPoint& pos, const QString& titel, const QString& desc,
                               bool showTable, const QString& fontName, const QString& text) {
  if (!titel.isEmpty()) setWindowTitle(titel);
  m_desc->setText(desc);
  m_charTable->setVisible(showTable);
  if (!fontName.isEmpty()) {
    QFont font = m_text->font();
    font.setFamily(fontName);
    m_text->setFont(font);
  }
  // The list is refreshed before the edit text is set, so the text passed in is what the edit is
  // given last.
  m_text->UpdateList();
  m_text->setEditText(text);
  m_text->setToolTip(desc);
  // The text plus 20, and what the dialog and the combo need beside the text: the
  // margins, the combo's frame and its arrow.
  const QMargins margins = layout()->contentsMargins();
  const int beside = margins.left() + margins.right() +
                     2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Measured after the font family was changed above, so the width fits the font in use. A text
  // 200 pixels wide asks for 220, plus the room beside it.
  const int textWidth = m_text->fontMetrics().horizontalAdvance(text) + 20;
  resize(InputClientWidth(std::max(m_defWidth, sizeHint().width()), textWidth + beside),
         sizeHint().height());
  // placeAt works with the dialog's current size, so the resize has to come first.
  placeAt(pos);
  m_text->setFocus();
}

bool TInputTextDialog::Execute(const QPoint& pos, const QString& titel, const QString& desc,
                               bool showTable, const QString& fontName, QString& text) {
  prepare(pos, titel, desc, showTable, fontName, text);
  // Any other result, such as Cancel or Escape, leaves the caller's text and the combo's entries
  // as they were.
  if (exec() != QDialog::Accepted) return false;
  text = m_text->currentText();
  m_text->AddItem(text);
  return true;
}

void TInputTextDialog::pickCharacter() {
  const QPoint corner = m_charTable->mapToGlobal(QPoint(m_charTable->width(), 0));
  // A code of 0 becomes an empty string below, so no character is added.
  const int code = ShowCharTable(corner, m_text->font().family());
  AppendToEdit(*m_text->lineEdit(), code != 0 ? QString(QChar(code)) : QString());
}

bool ShowInputTextDialog(const QPoint& pos, const QString& titel, const QString& desc,
                         bool showTable, QString& text) {
  return ShowInputTextDialogEx(pos, titel, desc, showTable, QString(), nullptr, false, text);
}

bool ShowInputTextDialogEx(const QPoint& pos, const QString& titel, const QString& desc,
                           bool showTable, const QString& fontName, QStringList* list, bool sorted,
                           QString& text) {
  TInputTextDialog dialog;
  // The sorting happens on a copy, so a cancelled dialog leaves even the order of the caller's
  // list unchanged.
  if (list != nullptr) dialog.setEntries(*list, sorted);
  if (!dialog.Execute(pos, titel, desc, showTable, fontName, text)) return false;
  if (list != nullptr) *list = dialog.entries();
  return true;
}
