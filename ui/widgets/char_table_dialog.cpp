/*
 * Shows the 256 character codes as a square grid and returns the chosen one. The constructor
 * creates an item for each code, prepare sets the font on those items and places the window, and
 * Execute runs the dialog and reads the current cell. Typing a hex value moves that same current
 * cell, so the grid holds the choice and the edit field is just another way to set it.
 */
#include "ui/widgets/char_table_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/char_table.h"
#include "ui/dialog_texts.h"

namespace {
constexpr int kCellSize = 20;
constexpr int kGridPoints = 8;
}  // namespace

TCharTableDialog::TCharTableDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("CharTableDialog"));
  setWindowTitle(DlgTr("Character table"));
  auto* layout = new QHBoxLayout(this);
  m_grid = new QTableWidget(kCharTableSide, kCharTableSide, this);
  m_grid->setObjectName(QStringLiteral("CharGrid"));
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the next field instead of stepping from cell to cell.
  m_grid->setTabKeyNavigation(false);
  QStringList headings;
  for (int i = 0; i < kCharTableSide; ++i) headings << CharHeading(i);
  m_grid->setHorizontalHeaderLabels(headings);
  m_grid->setVerticalHeaderLabels(headings);
  QFont headingFont = m_grid->font();
  headingFont.setPointSize(kGridPoints);
  for (QHeaderView* header : {m_grid->horizontalHeader(), m_grid->verticalHeader()}) {
    header->setFont(headingFont);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(kCellSize);
    // The wider of 20 pixels and the last heading plus 6: a heading of 12 pixels gives 20, one of
    // 18 gives 24.
    header->setDefaultSectionSize(
        std::max(kCellSize, header->fontMetrics().horizontalAdvance(headings.back()) + 6));
  }
  for (int code = 0; code < 256; ++code) {
    // Control codes have no picture; their cells stay empty but can be chosen.
    const QChar c(code);
    // Cells without a picture get an item too, because prepare calls setFont on the result of
    // item() for each code.
    auto* item = new QTableWidgetItem(c.isPrint() ? QString(c) : QString());
    item->setTextAlignment(Qt::AlignCenter);
    m_grid->setItem(CharRowOf(code), CharColumnOf(code), item);
  }
  // Without scroll bars the grid has to take its full size, which AdjustToContents provides.
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

  auto* side = new QVBoxLayout;
  auto* form = new QFormLayout;
  m_value = new QLineEdit(this);
  m_value->setObjectName(QStringLiteral("leValue"));
  // Two hex digits reach FF, which is 255, the last code in the grid.
  m_value->setMaxLength(2);
  form->addRow(DlgTr("&Hex value:"), m_value);
  side->addLayout(form);
  side->addStretch(1);
  side->addWidget(ResultButton(this, DlgTr("&Select"), "OKBtn", true, QDialog::Accepted));
  side->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  layout->addWidget(m_grid);
  layout->addLayout(side);

  // textEdited fires for typing, not for setText. Text that CharCodeOfHex refuses leaves the
  // current cell where it was.
  connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
    int code = 0;
    if (CharCodeOfHex(text, code)) m_grid->setCurrentCell(CharRowOf(code), CharColumnOf(code));
  });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  finishSetup();
}

void TCharTableDialog::prepare(const QPoint& pos, const QString& fontName) {
  QFont font = m_grid->font();
  // An empty name keeps the grid's own font family.
  if (!fontName.isEmpty()) font.setFamily(fontName);
  font.setPointSize(kGridPoints);
  for (int code = 0; code < 256; ++code)
    m_grid->item(CharRowOf(code), CharColumnOf(code))->setFont(font);
  adjustSize();
  placeAt(pos);
  m_grid->setFocus();
}

int TCharTableDialog::Execute(const QPoint& pos, const QString& fontName) {
  prepare(pos, fontName);
  if (exec() != QDialog::Accepted) return 0;
  const int row = m_grid->currentRow();
  const int column = m_grid->currentColumn();
  // Qt reports -1 for both when no cell is current; that gives 0, the same answer as Cancel.
  return row < 0 || column < 0 ? 0 : CharCodeAt(row, column);
}

int ShowCharTable(const QPoint& pos, const QString& fontName) {
  TCharTableDialog dialog;
  return dialog.Execute(pos, fontName);
}
