/*
 * Shows a scanned list in a table, with a folder filter and a text search over the rows. Prepare
 * hands the caller's list to the model and keeps a pointer to it in m_list; Find walks the model's
 * rows and reads the texts through that pointer. m_findIndex is the row of the last match, or -1,
 * and is reset when the list or the folder choice changes. Init restores the placement that the
 * destructor writes back.
 */
#include "ui/widgets/file_preview_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/file_preview_model.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/screen_positions.h"

namespace {

const QString kSection = QStringLiteral("Preview");
constexpr qsizetype kBaseLength = 45;
// Widths at 96 dpi; FitColumns scales them.
constexpr int kTimeWidth = 120;
constexpr int kSizeWidth = 70;

}  // namespace

TShowFilePreview::TShowFilePreview(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ShowFilePreview"));
  setWindowTitle(DlgTr("Backup selection preview"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_base = new TElidedLabel(this);
  m_base->setObjectName(QStringLiteral("lbBase"));
  top->addWidget(m_base, 1);
  m_showDirsLabel = new QLabel(DlgTr("Show &directories:"), this);
  m_showDirs = new QComboBox(this);
  m_showDirs->setObjectName(QStringLiteral("cbShowDirs"));
  // The items stand in the order of TDirShow, as the index is cast to it and back.
  m_showDirs->addItems({DlgTr("All"), DlgTr("Only selected"), DlgTr("Only not empty")});
  m_showDirsLabel->setBuddy(m_showDirs);
  top->addWidget(m_showDirsLabel);
  top->addWidget(m_showDirs);
  layout->addLayout(top);
  m_model = new TFilePreviewModel(this);
  // A table keeps nothing per row (a tree would lay out every row when shown), so that
  // a list of 10^5 entries shows at once; its rows look like a list's.
  m_view = new QTableView(this);
  m_view->setObjectName(QStringLiteral("lvFiles"));
  m_view->setModel(m_model);
  m_view->setShowGrid(false);
  m_view->setWordWrap(false);
  m_view->setTabKeyNavigation(false);
  m_view->setCornerButtonEnabled(false);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView* rows = m_view->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Lets the height below apply even where the style's minimum for a section is larger.
  rows->setMinimumSectionSize(1);
  // Room for the taller of text line and icon: with a 15 pixel font and 16 pixel icons a row is 20
  // high.
  rows->setDefaultSectionSize(
      std::max(fontMetrics().height(), style()->pixelMetric(QStyle::PM_SmallIconSize)) + 4);
  m_view->horizontalHeader()->setHighlightSections(false);
  m_view->horizontalHeader()->setStretchLastSection(false);
  layout->addWidget(m_view, 1);
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("lbHint"));
  layout->addWidget(m_hint);
  auto* bottom = new QHBoxLayout;
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("edSearch"));
  m_search->setPlaceholderText(DlgTr("Search for matching file or directory"));
  m_search->setToolTip(DlgTr("Search for matching file or directory"));
  bottom->addWidget(m_search, 1);
  m_find = DialogButton(this, DlgTr("&Find"), "btnFind", false);
  m_findNext = DialogButton(this, DlgTr("Find ne&xt"), "btnFindNext", false);
  bottom->addWidget(m_find);
  bottom->addWidget(m_findNext);
  bottom->addSpacing(12);
  bottom->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted));
  layout->addLayout(bottom);
  connect(m_find, &QPushButton::clicked, this, [this] { Find(false); });
  connect(m_findNext, &QPushButton::clicked, this, [this] { Find(true); });
  m_search->installEventFilter(this);
  // activated comes only from the user's choice, so Prepare can set the index without a second
  // fill of the model.
  connect(m_showDirs, &QComboBox::activated, this, [this] { ShowDirsChanged(); });
  resize(620, 460);
  finishSetup();
}

TShowFilePreview::~TShowFilePreview() {
  // Without a settings file named by Init there is nowhere to keep the placement.
  if (m_iniName.isEmpty()) return;
  TMemIniFile ini(m_iniName);
  ini.WriteInteger(kSection, QStringLiteral("Top"), y());
  ini.WriteInteger(kSection, QStringLiteral("Left"), x());
  ini.WriteInteger(kSection, QStringLiteral("Height"), height());
  ini.WriteInteger(kSection, QStringLiteral("Width"), width());
  ini.UpdateFile();
}

bool TShowFilePreview::eventFilter(QObject* watched, QEvent* event) {
  // Return in the search field searches; the dialog must not see it too and press OK,
  // closing the list the user is searching.
  if (watched == m_search && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The first Return searches from the top; once there is a match, the next one goes on after
      // it.
      Find(m_findIndex >= 0);
      return true;
    }
  }
  return TKvDialog::eventFilter(watched, event);
}

void TShowFilePreview::Init(const QString& iniName) {
  // Later calls change nothing, neither the placement nor the file the destructor writes.
  if (m_initDone) return;
  m_initDone = true;
  m_iniName = iniName;
  if (iniName.isEmpty()) return;
  const TMemIniFile ini(iniName);
  resize(ini.ReadInteger(kSection, QStringLiteral("Width"), width()),
         ini.ReadInteger(kSection, QStringLiteral("Height"), height()));
  const int left = ini.ReadInteger(kSection, QStringLiteral("Left"), -1);
  const int top = ini.ReadInteger(kSection, QStringLiteral("Top"), -1);
  // A missing coordinate reads as -1, and a negative one gives the default position.
  placeAt(left < 0 || top < 0 ? DefaultPos : QPoint(left, top));
}

void TShowFilePreview::BuildAhead() {
  ensurePolished();
  layout()->activate();
  // The window system's window, which showing would otherwise make first.
  winId();
}

void TShowFilePreview::Prepare(const QString& title, const QString& base, const QString& hint,
                               const TPreviewOptions& options, const QList<TSelectionLine>& list) {
  setWindowTitle(title);
  m_base->setFullText(ShortenPath(base, kBaseLength));
  m_base->setToolTip(base);
  m_hint->setText(hint);
  // Must be the list the model gets below, because EntryOf gives indexes into it.
  m_list = &list;
  const TDirShow show = InitialDirShow(options);
  m_showDirs->setCurrentIndex(static_cast<int>(show));
  m_showDirs->setVisible(!options.NoDirSel);
  m_showDirsLabel->setVisible(!options.NoDirSel);
  m_model->SetList(&list, options, show);
  // Row numbers of an earlier list mean nothing in this one.
  m_findIndex = -1;
  if (m_model->rowCount() > 0) m_view->scrollToTop();
  FitColumns();
  // After Init the dialog stays where the settings or the user put it.
  if (!m_initDone) placeAt(DefaultPos);
  m_search->setFocus();
}

void TShowFilePreview::Execute(const QString& title, const QString& base, const QString& hint,
                               const TPreviewOptions& options, const QList<TSelectionLine>& list) {
  Prepare(title, base, hint, options, list);
  exec();
}

void TShowFilePreview::ShowDirsChanged() {
  m_model->SetDirShow(static_cast<TDirShow>(m_showDirs->currentIndex()));
  // Another choice renumbers the rows, so the old match no longer marks a place to go on from.
  m_findIndex = -1;
}

bool TShowFilePreview::Find(bool next) {
  // A search goes through the whole list, also the part the view has not taken yet.
  m_model->FillAll();
  const QString mask = PreviewSearchMask(m_search->text());
  // With matches in rows 1 and 5, Find stops at 1, Find next starts at 2 and stops at 5, then
  // starts at 6 and reports the end. With no match yet, -1 + 1 starts at row 0.
  const int start = next ? m_findIndex + 1 : 0;
  for (int row = start; row < m_model->rowCount(); ++row) {
    if (!PreviewEntryMatches(mask, m_list->at(m_model->EntryOf(row)).Text)) continue;
    m_findIndex = row;
    const QModelIndex index = m_model->index(row, 0);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    return true;
  }
  // m_findIndex keeps the last match here, so a further Find next reports the end again.
  ShowMsgDialog(BottomLeftPos(*m_findNext), DlgTr("No more matches found!"), 0,
                TMsgDialogType::mdtInformation, TMsgDlgBtn::mbOK, TDefaultMonitor::dmActiveForm);
  return false;
}

void TShowFilePreview::resizeEvent(QResizeEvent* event) {
  TKvDialog::resizeEvent(event);
  FitColumns();
}

// Prepare fits the columns of a dialog not yet shown, whose view may not have its final width.
void TShowFilePreview::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  FitColumns();
}

void TShowFilePreview::FitColumns() {
  // Time and size keep their width; the name takes the rest of the view.
  const qreal scale = logicalDpiX() / 96.0;
  // At 144 dpi the scale is 1.5, which gives 180 and 105 pixels.
  const int time = qRound(kTimeWidth * scale);
  const int size = qRound(kSizeWidth * scale);
  m_view->setColumnWidth(1, time);
  m_view->setColumnWidth(2, size);
  const int view = std::max(m_view->viewport()->width(), m_view->width() - 4);
  // A view 600 wide at 96 dpi leaves 600 - 120 - 70 - 4 = 406 for the name; a narrow one still
  // gives it 80.
  m_view->setColumnWidth(0, std::max(80, view - time - size - 4));
}
