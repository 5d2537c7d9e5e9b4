/*
 * Shows the two type lists of one entry side by side, moves types between them and keeps their
 * counts fresh. The entry is the single store: the models point into its Include and Exclude
 * lists, and a move changes the entry first and then has ShowEntry read everything again.
 * ShowEntry is thus both the switch to another entry and the general refresh. Rescan counts on a
 * worker through m_job, whose callback comes back through m_inbox and ends in ShowEntry as well.
 * Whether m_job is set decides what the status line and Cancel show.
 */
#include "editor/widgets/types_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/dir_entry_text.h"
#include "editor/editor_session.h"
#include "editor/entry_scan_job.h"
#include "editor/source_list.h"
#include "editor/type_moves.h"
#include "editor/widgets/page_button.h"
#include "editor/widgets/size_gauge_delegate.h"
#include "editor/widgets/type_list_model.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/filter_dialog.h"

namespace {

// The selection model gives rows in the order of selection, not of display. Sorting makes first
// and last the topmost and bottommost row, which Move relies on.
QList<int> SelectedRows(const QTreeView* view) {
  QList<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Restores a selection after the rows were read again. The anchor refers to list positions, so the
// positions are collected in display order and SelectTypeListItem picks the row among them. Only
// exactly -1 skips that lookup; other negative anchors are still passed on.
void SelectAnchor(QTreeView* view, const TTypeListModel* model, int anchor) {
  QList<int> indexes;
  for (int row = 0; row < model->rowCount(); ++row) indexes << model->Position(row);
  // -1 is no anchor: nothing is selected.
  const int row = anchor == -1 ? -1 : SelectTypeListItem(indexes, anchor);
  view->clearSelection();
  if (row < 0) return;
  const QModelIndex index = model->index(row, 0);
  // Setting the current index, not just the selection, lets the keyboard go on from this row. The
  // Rows flag is needed because the view's row behaviour applies to user input, not to calls on
  // the selection model.
  view->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view->scrollTo(index);
}

}  // namespace

TTypesPage::TTypesPage(QWidget* parent)
    : QWidget(parent),
      m_includeModel(new TTypeListModel(this)),
      m_excludeModel(new TTypeListModel(this)),
      m_statusTimer(new QTimer(this)),
      m_inbox(std::make_shared<TWorkerInbox>(this)) {
  setObjectName(QStringLiteral("paTypes"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  m_only = new QRadioButton(Tr("Onl&y these"), this);
  m_only->setObjectName(QStringLiteral("IncludeRB"));
  m_only->setToolTip(Tr("Back up only these file types"));
  m_allExcept = new QRadioButton(Tr("All e&xcept"), this);
  m_allExcept->setObjectName(QStringLiteral("ExcludeRB"));
  m_allExcept->setToolTip(Tr("Never back up these file types"));
  auto* includeBox = new QGroupBox(Tr("Back up only these file types"), this);
  auto* includeLayout = new QVBoxLayout(includeBox);
  includeLayout->addWidget(m_only);
  m_includeView = BuildList("lvInclude", m_includeModel);
  includeLayout->addWidget(m_includeView, 1);
  auto* excludeBox = new QGroupBox(Tr("Never back up these file types"), this);
  auto* excludeLayout = new QVBoxLayout(excludeBox);
  excludeLayout->addWidget(m_allExcept);
  m_excludeView = BuildList("lvExclude", m_excludeModel);
  excludeLayout->addWidget(m_excludeView, 1);

  auto* buttons = new QVBoxLayout;
  m_in = PageButton(this, QStringLiteral("<"), "AnBtn", Tr("Back up the selected file types"));
  m_out = PageButton(this, QStringLiteral(">"), "AusBtn", Tr("Exclude the selected file types"));
  m_allIn = PageButton(this, QStringLiteral("<<"), "AlleAnBtn", Tr("Back up all file types"));
  m_allOut = PageButton(this, QStringLiteral(">>"), "AlleAusBtn", Tr("Exclude all file types"));
  m_filter = PageButton(this, Tr("Filter ..."), "ExtFilterBtn",
                        Tr("Apply a filter for file type selection"));
  buttons->addStretch(1);
  for (QPushButton* b : {m_in, m_out, m_allIn, m_allOut}) buttons->addWidget(b);
  buttons->addSpacing(8);
  buttons->addWidget(m_filter);
  buttons->addStretch(1);

  auto* status = new QHBoxLayout;
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("laScanStatus"));
  m_cancel = PageButton(this, Tr("Cancel"), "btnCancelScan", Tr("Stop counting the files"));
  m_cancel->setEnabled(false);
  status->addWidget(m_status, 1);
  status->addWidget(m_cancel);

  grid->addWidget(includeBox, 0, 0);
  grid->addLayout(buttons, 0, 1);
  grid->addWidget(excludeBox, 0, 2);
  grid->addLayout(status, 1, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(m_in, &QPushButton::clicked, this, [this] { Move(true); });
  connect(m_out, &QPushButton::clicked, this, [this] { Move(false); });
  connect(m_allIn, &QPushButton::clicked, this, [this] { MoveAll(true); });
  connect(m_allOut, &QPushButton::clicked, this, [this] { MoveAll(false); });
  // A double click moves out of the list that was clicked, so the left-out view moves in and the
  // other way round. Move takes the view's whole selection, not only the clicked row.
  connect(m_excludeView, &QTreeView::doubleClicked, this, [this] { Move(true); });
  connect(m_includeView, &QTreeView::doubleClicked, this, [this] { Move(false); });
  // clicked comes from the user, not from setChecked, so ShowEntry can set these buttons without
  // changing the entry.
  connect(m_only, &QRadioButton::clicked, this, &TTypesPage::ModeClicked);
  connect(m_allExcept, &QRadioButton::clicked, this, &TTypesPage::ModeClicked);
  connect(m_filter, &QPushButton::clicked, this, &TTypesPage::EditFilter);
  connect(m_cancel, &QPushButton::clicked, this, &TTypesPage::CancelScan);
  connect(m_statusTimer, &QTimer::timeout, this, &TTypesPage::ShowScanStatus);
  connect(m_includeView->header(), &QHeaderView::sectionClicked, this,
          [this](int c) { SortClicked(m_includeModel, m_includeView, c); });
  connect(m_excludeView->header(), &QHeaderView::sectionClicked, this,
          [this](int c) { SortClicked(m_excludeModel, m_excludeView, c); });
  // Comes last, since it touches the models, views and buttons made above.
  ShowEntry(nullptr);
}

// The job shares the inbox, so the inbox may outlive the page. It is closed while the page's
// members still exist, because the job's callback uses them.
TTypesPage::~TTypesPage() { m_inbox->Close(); }

QTreeView* TTypesPage::BuildList(const char* name, TTypeListModel* model) {
  auto* view = new QTreeView(this);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(model);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A view does not own its delegates; the parent makes this one go with the view.
  view->setItemDelegateForColumn(2, new TSizeGaugeDelegate(view));
  view->header()->setSectionsClickable(true);
  view->header()->setSortIndicatorShown(true);
  view->header()->setSortIndicator(0, Qt::AscendingOrder);
  // The types and sizes are as wide as their longest text; the counts, short beside
  // their title, take what is left.
  view->header()->setStretchLastSection(false);
  view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  view->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  return view;
}

// Showing no entry also cancels a count that was built from the former session's draft. The caller
// has to show an entry again afterwards.
void TTypesPage::SetSession(TEditorSession* session) {
  m_session = session;
  ShowEntry(nullptr);
}

// With the entry already shown, a running count goes on and the anchors are kept; a different one
// resets both, as anchors are positions in the old entry's lists. The models keep pointers into
// the entry, so another entry or nullptr must be shown before it is destroyed.
void TTypesPage::ShowEntry(TExtensionList* entry) {
  if (entry != m_entry) {
    CancelScan();
    m_includeAnchor = m_excludeAnchor = -1;
  }
  m_entry = entry;
  m_includeModel->SetList(entry ? &entry->Include : nullptr);
  m_excludeModel->SetList(entry ? &entry->Exclude : nullptr);
  // While the entry's filter is on, types cannot be moved by hand. The filter button stays
  // enabled, so the filter can be turned off again.
  const bool filtered = entry && entry->EFilter->Mode() != TFilterMode::fmOff;
  for (QPushButton* b : {m_in, m_out, m_allIn, m_allOut}) b->setEnabled(entry && !filtered);
  m_filter->setEnabled(entry != nullptr);
  for (QRadioButton* b : {m_only, m_allExcept}) {
    const QSignalBlocker block(b);
    b->setEnabled(entry && !filtered);
  }
  if (!entry) return;
  {
    const QSignalBlocker a(m_only), b(m_allExcept);
    m_only->setChecked(entry->InclMode == TIncludeMode::buInclude);
    m_allExcept->setChecked(entry->InclMode == TIncludeMode::buExclude);
  }
  SelectAnchor(m_includeView, m_includeModel, m_includeAnchor);
  SelectAnchor(m_excludeView, m_excludeModel, m_excludeAnchor);
}

void TTypesPage::Move(bool toInclude) {
  QPushButton* button = toInclude ? m_in : m_out;
  QTreeView* giving = toInclude ? m_excludeView : m_includeView;
  const TTypeListModel* model = toInclude ? m_excludeModel : m_includeModel;
  const QList<int> rows = SelectedRows(giving);
  // Double clicks reach this without the button, so its enabled state is tested here too;
  // otherwise they would move types while a filter is on.
  if (!button->isEnabled() || !m_entry || rows.isEmpty()) return;
  QList<int> positions;
  // Rows follow the sort order, while MoveTypes needs positions in the entry's list: sorted by
  // size, row 0 may stand for position 4. They are read before the move changes the list.
  for (int row : rows) positions << model->Position(row);
  // The last argument is a row, not a position: with rows 2 and 5 selected it is 2 when moving in
  // and 5 when moving out.
  const TTypeAnchors anchors =
      MoveTypes(*m_entry, toInclude, positions, toInclude ? rows.first() : rows.last());
  m_includeAnchor = anchors.Include;
  m_excludeAnchor = anchors.Exclude;
  AfterMove();
}

void TTypesPage::MoveAll(bool toInclude) {
  if (!m_entry || !(toInclude ? m_allIn : m_allOut)->isEnabled()) return;
  const TTypeAnchors anchors = MoveAllTypes(*m_entry, toInclude);
  m_includeAnchor = anchors.Include;
  m_excludeAnchor = anchors.Exclude;
  AfterMove();
}

// ShowEntry comes first so that the models have read the changed lists before listeners of Changed
// run. The rescan is not forced, so large entries keep their old counts until asked.
void TTypesPage::AfterMove() {
  ShowEntry(m_entry);
  Q_EMIT Changed();
  Rescan(false);
}

void TTypesPage::ModeClicked() {
  if (!m_entry) return;
  m_entry->InclMode = m_only->isChecked() ? TIncludeMode::buInclude : TIncludeMode::buExclude;
  Q_EMIT Changed();
}

void TTypesPage::EditFilter() {
  if (!m_entry) return;
  if (ShowFilterDialog(Tr("Filter for file extensions"), Tr("Backup files"), true, true,
                       *m_entry->EFilter)) {
    // The filter mode may have changed, which locks or unlocks the move buttons. The count is
    // forced, so it runs for large entries as well.
    ShowEntry(m_entry);
    Rescan(true);
  }
  Q_EMIT Changed();
}

void TTypesPage::SortClicked(TTypeListModel* model, QTreeView* view, int column) {
  const int state = NextSortState(model->SortState(), column);
  model->SetSortState(state);
  // The model sorts, not the view, so the arrow is set from the model's state and cannot drift
  // from it through the header's own toggling.
  view->header()->setSortIndicator(
      column, (state & kSortDescending) ? Qt::DescendingOrder : Qt::AscendingOrder);
  ShowEntry(m_entry);
}

void TTypesPage::Rescan(bool force) {
  if (!m_entry || !m_session || (!force && NoAutoUpdate(*m_entry))) return;
  CancelScan();
  // The callback compares this copy with m_entry and drops a result whose entry is no longer
  // shown. A failed count leaves the entry's numbers alone.
  TExtensionList* entry = m_entry;
  m_job = std::make_unique<TEntryScanJob>(m_session->Draft(), *entry, m_session->Services().Today(),
                                          m_inbox,
                                          [this, entry](bool ok, const TExtensionList& counted) {
                                            m_job.reset();
                                            m_statusTimer->stop();
                                            ShowScanStatus();
                                            if (entry != m_entry) return;
                                            if (ok) TakeScanCounts(*entry, counted);
                                            ShowEntry(entry);
                                            Q_EMIT Scanned();
                                          });
  // The timer polls the job's status every 100 ms; the direct call below shows the first text
  // without that delay.
  m_statusTimer->start(100);
  ShowScanStatus();
}

// Nothing is written to the entry and Scanned is not emitted. The job must be gone before
// ShowScanStatus runs, which reads m_job to clear the line.
void TTypesPage::CancelScan() {
  if (!m_job) return;
  m_job.reset();
  m_statusTimer->stop();
  ShowScanStatus();
}

void TTypesPage::ShowScanStatus() {
  m_cancel->setEnabled(m_job != nullptr);
  m_status->setText(m_job ? SafeFormat(Tr("Scanning %s"), m_job->Status()) : QString());
}
