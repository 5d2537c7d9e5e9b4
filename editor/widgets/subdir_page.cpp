/*
 * Shows the subfolder tree of one source entry beside its tag mode and pattern list, and writes
 * what the user changes into that entry and the session's draft. ShowEntry is the centre: it
 * refreshes the controls, has the model build the tree from the entry's tags and then starts a
 * pattern walk, whose result replaces those tags. At most one walk is held, in m_filterJob, and
 * while it is set manual tagging is refused. SetSession has to come before an entry can be shown,
 * and the entry must stay alive while the page holds its pointer.
 */
#include "editor/widgets/subdir_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/dir_entry_text.h"
#include "editor/dir_filter_job.h"
#include "editor/editor_session.h"
#include "editor/subdir_listing.h"
#include "editor/subdir_tree.h"
#include "editor/widgets/page_button.h"
#include "editor/widgets/show_files_dialog.h"
#include "editor/widgets/subdir_model.h"
#include "foundation/file_tree.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/source_scan.h"

TSubDirPage::TSubDirPage(QWidget* parent, TSubDirModel::TLister lister,
                         TSubDirModel::TFolderCheck check)
    : QWidget(parent),
      m_lister(lister ? std::move(lister) : TSubDirModel::TLister(ListSubfolders)),
      m_inbox(std::make_shared<TWorkerInbox>(this)),
      m_filterTimer(new QTimer(this)),
      m_model(new TSubDirModel(this, m_lister, std::move(check))) {
  setObjectName(QStringLiteral("paSubDirs"));
  Build();
}

// The inbox is shared with the jobs and may outlive the page that it was made for, so it is closed
// here, before the members are destroyed.
TSubDirPage::~TSubDirPage() { m_inbox->Close(); }

void TSubDirPage::Build() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("DirTreeView"));
  m_tree->setModel(m_model);
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_tree->setToolTip(Tr("Click on the folder symbol to select or deselect a subdirectory"));
  // Qt delivers mouse presses to the viewport but key presses to the view itself, so eventFilter
  // has to be installed on both.
  m_tree->viewport()->installEventFilter(this);
  m_tree->installEventFilter(this);
  left->addWidget(m_tree, 1);
  auto* busy = new QHBoxLayout;
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("laTreeStatus"));
  m_cancel = PageButton(this, Tr("Cancel"), "btnCancelTree", Tr("Stop reading the folder"));
  busy->addWidget(m_status, 1);
  busy->addWidget(m_cancel);
  left->addLayout(busy);
  layout->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  auto* modeBox = new QGroupBox(Tr("Select subdirectories"), this);
  modeBox->setObjectName(QStringLiteral("gbSubDirMode"));
  auto* modes = new QVBoxLayout(modeBox);
  m_exclude = new QRadioButton(Tr("All e&xcept tagged"), modeBox);
  m_exclude->setObjectName(QStringLiteral("rbExcludeDirs"));
  m_include = new QRadioButton(Tr("Tagged onl&y"), modeBox);
  m_include->setObjectName(QStringLiteral("rbIncludeDirs"));
  modes->addWidget(m_exclude);
  modes->addWidget(m_include);
  right->addWidget(modeBox);
  auto* filterBox = new QGroupBox(Tr("Directory filters"), this);
  filterBox->setObjectName(QStringLiteral("gbDirFilter"));
  auto* filters = new QVBoxLayout(filterBox);
  m_filters = new QListWidget(filterBox);
  m_filters->setObjectName(QStringLiteral("DirFilterList"));
  m_filters->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_filters->setToolTip(Tr("Patterns for directory selection"));
  filters->addWidget(m_filters, 1);
  auto* buttons = new QHBoxLayout;
  m_edit = PageButton(filterBox, Tr("Edit"), "EditDirFilterBtn", Tr("Edit directory filters"));
  m_apply = PageButton(filterBox, Tr("Apply"), "ApplyDirFilterBtn", Tr("Apply directory filters"));
  m_remove = PageButton(filterBox, Tr("Remove"), "RemDirFilterBtn",
                        Tr("Remove the selected directory filters from this directory"));
  buttons->addWidget(m_edit);
  buttons->addWidget(m_apply);
  buttons->addWidget(m_remove);
  filters->addLayout(buttons);
  right->addWidget(filterBox, 1);
  layout->addLayout(right, 2);

  connect(m_tree, &QTreeView::expanded, m_model, &TSubDirModel::Expand);
  connect(m_model, &TSubDirModel::BusyChanged, this, &TSubDirPage::ShowBusy);
  // Cancel serves both kinds of work, since a level of the tree may be read while the patterns are
  // walked.
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    m_model->CancelListing();
    CancelFilters();
  });
  // The job's progress text is polled: the timer runs only during a walk and calls ShowBusy, which
  // asks the job for its status.
  connect(m_filterTimer, &QTimer::timeout, this, &TSubDirPage::ShowBusy);
  // The signal is clicked and not toggled, so the setChecked calls in ShowEntry do not come back
  // as a change by the user.
  connect(m_exclude, &QRadioButton::clicked, this, &TSubDirPage::ModeClicked);
  connect(m_include, &QRadioButton::clicked, this, &TSubDirPage::ModeClicked);
  connect(m_edit, &QPushButton::clicked, this, &TSubDirPage::EditPatterns);
  connect(m_filters, &QListWidget::itemDoubleClicked, this, &TSubDirPage::EditPattern);
  connect(m_apply, &QPushButton::clicked, this, &TSubDirPage::ApplyFilters);
  connect(m_remove, &QPushButton::clicked, this, &TSubDirPage::RemoveFilters);
  connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int node = m_model->NodeOf(m_tree->indexAt(at));
    if (node < 0 || !m_session) return;
    QMenu menu(this);
    QAction* show = menu.addAction(Tr("Show files"));
    show->setObjectName(QStringLiteral("itmShowfiles"));
    if (menu.exec(m_tree->viewport()->mapToGlobal(at)) == show)
      ShowFilesDialog(QString(), m_model->Tree().NodePath(node), window());
  });
  ShowBusy();
}

void TSubDirPage::SetSession(TEditorSession* session) {
  m_session = session;
  ShowEntry(nullptr);
}

// A pattern walk takes precedence over a level being read in the status line, but Cancel is
// enabled for either.
void TSubDirPage::ShowBusy() {
  if (m_filterJob)
    m_status->setText(Tr("Applying directory filters") + QStringLiteral(": ") +
                      m_filterJob->Status());
  else
    m_status->setText(m_model->Busy() ? SafeFormat(Tr("Reading %s ..."), m_model->BusyFolder())
                                      : QString());
  m_cancel->setEnabled(m_filterJob || m_model->Busy());
}

void TSubDirPage::ShowEntry(TExtensionList* entry, bool rebuild) {
  const bool other = entry != m_entry;
  // This must run before m_entry is replaced, because CancelFilters gives the old patterns back to
  // the entry that the walk belongs to.
  if (other) CancelFilters();
  m_entry = entry;
  setEnabled(entry != nullptr);
  if (!entry || !m_session) {
    // With the remembered root cleared and the model built without a folder, nothing of the former
    // entry stays on show.
    m_shownRoot.clear();
    m_model->Build(QString(), nullptr, TSubDirMode::sdmNormal, false, false);
    m_filters->clear();
    return;
  }
  const bool folderEntry = entry->SubDirMode == TSubDirMode::sdmNormal;
  for (QRadioButton* b : {m_exclude, m_include}) {
    const QSignalBlocker block(b);
    b->setVisible(folderEntry);
  }
  // In an exclusive pair Qt ignores unchecking the checked button, so it is the call with true
  // that switches both; that is why both are made.
  m_include->setChecked(entry->IncludeDirs);
  m_exclude->setChecked(!entry->IncludeDirs);
  const bool links = m_session->Draft().UseJunctions;
  // This comes before the early return, as the task's pattern list may have changed while the tree
  // still fits. It also trims the entry's patterns before StartFilters uses them.
  ShowPatterns();
  if (!rebuild && !other && m_shownRoot == entry->SPath && m_shownLinks == links &&
      m_shownTaggedOnly == entry->IncludeDirs)
    return;
  m_shownRoot = entry->SPath;
  m_shownLinks = links;
  m_shownTaggedOnly = entry->IncludeDirs;
  // The tree appears at once with the tags already stored; the walk builds it a second time only
  // if it finds different ones.
  BuildTree();
  // The patterns tag their folders again (a new task, or folders that appeared).
  StartFilters({}, false);
}

void TSubDirPage::BuildTree() {
  TExtensionList* entry = m_entry;
  // The model asks on its worker whether the folder is there, and drops the tree when
  // it is not: the folder may lie on a mount that hangs.
  m_model->Build(entry->SPath, &entry->SubDirList, entry->SubDirMode, entry->IncludeDirs,
                 m_shownLinks);
  // Expanding the top node emits expanded, which makes the model read the first level.
  m_tree->expand(m_model->index(0, 0));
}

// The selection in the list mirrors the entry's DirMask, so every change to either list of
// patterns is followed by a call of this method.
void TSubDirPage::ShowPatterns() {
  const QSignalBlocker block(m_filters);
  const QStringList& patterns = m_session->Draft().MaskExprs;
  // The items are replaced only when the count or a text differs, which otherwise leaves the
  // current item alone. With a, b shown and a, c in the task the counts agree, but row 1 differs
  // and the list is filled again.
  if (m_filters->count() != patterns.size() || [&] {
        for (int i = 0; i < patterns.size(); ++i)
          if (m_filters->item(i)->text() != patterns[i]) return true;
        return false;
      }()) {
    m_filters->clear();
    m_filters->addItems(patterns);
  }
  // Patterns that left the task's list leave the entry too.
  QStringList& mask = m_entry->DirMask;
  // With the mask a, b and the task's patterns b, c only b stays in the mask, and the loop below
  // then selects b alone.
  mask.erase(std::remove_if(mask.begin(), mask.end(),
                            [&](const QString& p) { return !patterns.contains(p); }),
             mask.end());
  for (int i = 0; i < m_filters->count(); ++i)
    m_filters->item(i)->setSelected(mask.contains(m_filters->item(i)->text()));
}

void TSubDirPage::StartFilters(const QStringList& withdraw, bool changed) {
  // A walk still running is replaced: what it was to withdraw and say goes to this one.
  QStringList withdrawn = m_filterJob ? m_withdrawn : QStringList();
  // The lists are joined without duplicates: if the running walk withdraws a and this call b and
  // a, the new one withdraws a and b.
  for (const QString& pattern : withdraw)
    if (!withdrawn.contains(pattern)) withdrawn << pattern;
  // The old job has to be consulted before DropFilters resets it, or a Changed(true) that it still
  // owed would be lost.
  changed = changed || (m_filterJob && m_filterChanged);
  DropFilters();
  // With nothing to apply and nothing to withdraw no walk is needed, and an owed Changed(true) is
  // sent at once instead of from the callback.
  if (m_entry->DirMask.isEmpty() && withdrawn.isEmpty()) {
    if (changed) Q_EMIT Changed(true);
    return;
  }
  // The callback keeps this pointer, not m_entry. ShowEntry cancels the walk before it turns to
  // another entry, so the result is meant for the entry it was started for.
  TExtensionList* entry = m_entry;
  // The walk reads folders that are no links, with the tree's own reader.
  const TSubfolderLister folders = PatternWalkReader(m_lister);
  m_withdrawn = withdrawn;
  m_filterChanged = changed;
  m_filterJob = std::make_unique<TDirFilterJob>(
      *entry, withdrawn, folders, m_inbox,
      [this, entry, changed](const TSubDirList& tags, const QStringList& illegal) {
        DropFilters();
        // The comparison has to precede the assignment. When the tags are equal the tree is left
        // as it stands, with its open folders.
        const bool differ = !(entry->SubDirList == tags);
        entry->SubDirList = tags;
        if (differ) BuildTree();
        ReportIllegal(illegal);
        if (changed) Q_EMIT Changed(true);
      });
  m_filterTimer->start(100);
  ShowBusy();
}

void TSubDirPage::CancelFilters() {
  if (!m_filterJob) return;
  // The entry keeps the patterns whose tags it still has.
  if (!m_withdrawn.isEmpty()) {
    // ApplyFilters and RemoveFilters change DirMask before the walk and pass the former one as
    // withdraw. If the entry had a and b was applied, cancelling puts a back, matching the tags,
    // which only a finished walk replaces.
    m_entry->DirMask = m_withdrawn;
    if (m_session) ShowPatterns();
  }
  DropFilters();
}

void TSubDirPage::DropFilters() {
  // The job goes first, so that ShowBusy no longer sees it. m_withdrawn and m_filterChanged keep
  // their old values and therefore count only while m_filterJob is set.
  m_filterJob.reset();
  m_filterTimer->stop();
  ShowBusy();
}

void TSubDirPage::ReportIllegal(const QStringList& illegal) {
  for (const QString& pattern : illegal)
    m_session->Ui().ShowMessage(
        TMessageKind::mkWarning,
        SafeFormat(Tr("\"%s\" is not a valid pattern for directory selection and is skipped."),
                   pattern),
        {QStringLiteral("DirFilterList"), TAnchorCorner::TopLeft});
}

bool TSubDirPage::eventFilter(QObject* watched, QEvent* event) {
  // The press is not consumed after tagging; it goes on to the tree, which handles it as usual.
  if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = m_tree->indexAt(mouse->position().toPoint());
    const QRect rect = m_tree->visualRect(index);
    // Only a left click on the node's icon tags.
    const int iconEnd = rect.left() + m_tree->iconSize().width() + 6;
    // The limit lies at least 22 pixels right of the row's left edge. An icon width of 24 gives
    // 30; with no icon size set Qt reports a width of -1, and the 22 applies.
    if (mouse->button() == Qt::LeftButton && index.isValid() &&
        mouse->position().x() < std::max(iconEnd, rect.left() + 22))
      ToggleAt(index);
  }
  if (watched == m_tree && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Space without modifiers is consumed here, so the view's own handling of the key does not run
    // as well.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ToggleAt(m_tree->currentIndex());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TSubDirPage::ToggleAt(const QModelIndex& index) {
  // While the patterns are applied their result would undo a tag set now.
  if (!m_entry || !index.isValid() || m_filterJob) return;
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
  // If the model refuses the toggle, the entry's filter marks stay untouched and no change is
  // announced.
  if (!m_model->Toggle(index)) return;
  DetachFilterMarks(*m_entry);
  ShowPatterns();
  Q_EMIT Changed(true);
}

void TSubDirPage::ShowNodeHint() {
  const QModelIndex index = m_tree->currentIndex();
  const int node = m_model->NodeOf(index);
  if (node < 0) return;
  const TSubDirNode& n = m_model->Tree().Node(node);
  const QString text = Tr("Select subdirectories") + u'\n' + Tr("Subdirectory") +
                       QStringLiteral(": ") + n.Text + QStringLiteral(" - ") +
                       TSubDirTree::StateText(n.Icon);
  const QRect rect = m_tree->visualRect(index);
  QToolTip::showText(m_tree->viewport()->mapToGlobal(rect.bottomLeft()), text, m_tree);
}

// Clicks are ignored while the session is updating. For a folder entry the flag is stored first,
// because ShowEntry reads it back to set the buttons and build the tree; the walk this starts
// announces nothing itself, so Changed is sent here.
void TSubDirPage::ModeClicked() {
  if (!m_entry || !m_session || m_session->UpdateBusy()) return;
  if (m_entry->SubDirMode == TSubDirMode::sdmNormal) {
    m_entry->IncludeDirs = m_include->isChecked();
    ShowEntry(m_entry, true);
  }
  Q_EMIT Changed(true);
}

void TSubDirPage::EditPatterns() {
  if (!m_session) return;
  // The dialog edits a copy, so giving it up leaves the task's list as it was.
  QStringList patterns = m_session->Draft().MaskExprs;
  if (!m_session->Ui().EditList(patterns, Tr("Patterns for directory selection"),
                                Tr("Text pattern:"), {}, false,
                                {QStringLiteral("RemDirFilterBtn"), TAnchorCorner::TopRight}))
    return;
  patterns.removeAll(QString());
  m_session->Draft().MaskExprs = patterns;
  // A pattern deleted in the dialog also leaves the entry's mask through this call.
  if (m_entry) ShowPatterns();
  Q_EMIT Changed(false);
}

void TSubDirPage::EditPattern() {
  QListWidgetItem* item = m_filters->currentItem();
  if (!m_session || !item) return;
  // The row is noted now because ShowPatterns may clear the list, which deletes the item. It also
  // serves as index into the task's patterns, which the list shows in the same order.
  const int row = m_filters->row(item);
  const std::optional<QString> text = m_session->Ui().EditText(
      TEditorSession::WindowCaption(), Tr("Directory filters"), item->text(),
      {QStringLiteral("EditDirFilterBtn"), TAnchorCorner::TopLeft});
  if (!text || text->isEmpty()) return;
  // The task stores the edited pattern in place of the old one.
  QStringList& patterns = m_session->Draft().MaskExprs;
  if (row < patterns.size()) patterns[row] = *text;
  if (m_entry) ShowPatterns();
  // The new text is not in the entry's mask, so ShowPatterns leaves it unselected; selecting it
  // here makes it part of the next Apply.
  m_filters->item(row)->setSelected(true);
  Q_EMIT Changed(false);
}

// No selection means the whole list: of a, b, c with none selected all three are returned, with b
// selected only b. Apply and Remove both rely on this.
QStringList TSubDirPage::SelectedPatterns() const {
  QStringList selected, all;
  for (int i = 0; i < m_filters->count(); ++i) {
    all << m_filters->item(i)->text();
    if (m_filters->item(i)->isSelected()) selected << m_filters->item(i)->text();
  }
  return selected.isEmpty() ? all : selected;
}

// The whole former mask is withdrawn, even patterns that stay. Going from a, b to b, c withdraws a
// and b and applies b and c.
void TSubDirPage::ApplyFilters() {
  if (!m_entry || !m_session) return;
  const QStringList withdraw = m_entry->DirMask;
  m_entry->DirMask = SelectedPatterns();
  StartFilters(withdraw, true);
}

// Removing b from a, b withdraws both and applies a again, so that folders matched by a can keep
// their tags. If no pattern is left the walk still runs, as long as there are tags to withdraw.
void TSubDirPage::RemoveFilters() {
  if (!m_entry || !m_session) return;
  const QStringList withdraw = m_entry->DirMask;
  for (const QString& pattern : SelectedPatterns()) m_entry->DirMask.removeAll(pattern);
  StartFilters(withdraw, true);
}
