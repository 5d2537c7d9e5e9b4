/*
 * Shows a folder tree with a folder edit and add buttons, and reports what the user wants through
 * signals without changing a task itself. A selection in the tree flows through SelectionChanged
 * into the edit. ShowPath goes the other way: it keeps its target in m_pending, and GoTo is
 * repeated as the file system model reports folders loaded, until the user clicks in the tree. An
 * event filter on the tree's viewport turns a dropped source entry into RemoveRequested.
 */
#include "editor/widgets/folder_tree_panel.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "editor/editor_keys.h"
#include "editor/widgets/source_list_model.h"
#include "foundation/translate.h"

namespace {

QPushButton* Button(QWidget* parent, const QString& text, const char* name, const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  return button;
}

}  // namespace

TFolderTreePanel::TFolderTreePanel(QWidget* parent) : QWidget(parent), m_top(QDir::rootPath()) {
  setObjectName(QStringLiteral("tsDirs"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  m_model = new QFileSystemModel(this);
  // Folders and drives only; AllDirs lists folders whatever the name filters say, and the "." and
  // ".." entries are left out.
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(true);
  m_model->setRootPath(m_top);
  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("ShellTreeView"));
  m_tree->setModel(m_model);
  // Column 0 is the name; size, type and date are hidden, and the header has nothing left to
  // label.
  for (int column = 1; column < m_model->columnCount(); ++column) m_tree->hideColumn(column);
  m_tree->header()->hide();
  m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_tree->setDragEnabled(true);
  m_tree->setDragDropMode(QAbstractItemView::DragOnly);
  // DragOnly makes the view refuse drops. The viewport is set to accept them afterwards, so that
  // the drag events arrive and the filter below can decide on them.
  m_tree->viewport()->setAcceptDrops(true);
  m_tree->viewport()->installEventFilter(this);
  m_tree->setToolTip(Tr("Directories"));
  layout->addWidget(m_tree, 1);

  auto* folderRow = new QHBoxLayout;
  m_folder = new QLineEdit(this);
  m_folder->setObjectName(QStringLiteral("edFolder"));
  m_folder->setToolTip(Tr("Directory to be added"));
  m_placeholder = new QToolButton(this);
  m_placeholder->setObjectName(QStringLiteral("PhPathBtn"));
  m_placeholder->setText(QStringLiteral("%"));
  m_placeholder->setToolTip(Tr("Insert placeholder"));
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(m_placeholder);
  layout->addLayout(folderRow);

  auto* buttons = new QHBoxLayout;
  m_add = Button(this, Tr("&Add directories\nto task"), "AddBtn",
                 Tr("Add selected directories to task"));
  m_addDir =
      Button(this, Tr("Select &directory ..."), "btFolder", Tr("Select and add directory to task"));
  m_addFiles =
      Button(this, Tr("Select &files ..."), "btAddFile", Tr("Select and add files to task"));
  buttons->addWidget(m_add);
  auto* column = new QVBoxLayout;
  column->addWidget(m_addDir);
  column->addWidget(m_addFiles);
  buttons->addLayout(column);
  layout->addLayout(buttons);

  connect(m_add, &QPushButton::clicked, this, &TFolderTreePanel::AddRequested);
  connect(m_addDir, &QPushButton::clicked, this, &TFolderTreePanel::AddDirRequested);
  connect(m_addFiles, &QPushButton::clicked, this, &TFolderTreePanel::AddFilesRequested);
  connect(m_placeholder, &QToolButton::clicked, this, &TFolderTreePanel::PlaceholderRequested);
  // The tree reads a folder on a worker; the folder to show is selected again once
  // each folder on its way has been read, and the user's own choice ends that.
  connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // The slash added to both sides makes the prefix end at a whole folder name. With /data/music
    // pending, a loaded /data matches and leads to another GoTo, while /data/mus does not. The
    // root already ends in a slash and gets no second one.
    if (!m_pending.isEmpty() &&
        (m_pending + u'/').startsWith(loaded == QLatin1String("/") ? loaded : loaded + u'/'))
      GoTo(m_pending);
  });
  connect(m_tree, &QTreeView::clicked, this, [this] { m_pending.clear(); });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFolderTreePanel::SelectionChanged);
  connect(m_folder, &QLineEdit::textChanged, this, [this](const QString& text) {
    // A text wider than the field shows whole as its hint.
    m_folder->setToolTip(m_folder->fontMetrics().horizontalAdvance(text) > m_folder->width()
                             ? text
                             : Tr("Directory to be added"));
  });
  setTabOrder(m_tree, m_folder);
  setTabOrder(m_folder, m_placeholder);
  setTabOrder(m_placeholder, m_add);
  setTabOrder(m_add, m_addDir);
  setTabOrder(m_addDir, m_addFiles);
}

// selectedRows does not promise the order on the screen, so the rows are sorted by the top edge of
// their place in the view.
QStringList TFolderTreePanel::SelectedFolders() const {
  QModelIndexList rows = m_tree->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
    return m_tree->visualRect(a).top() < m_tree->visualRect(b).top();
  });
  QStringList folders;
  for (const QModelIndex& row : rows) folders << m_model->filePath(row);
  return folders;
}

QString TFolderTreePanel::FolderText() const { return m_folder->text(); }

void TFolderTreePanel::SetFolderText(const QString& text) { m_folder->setText(text); }

// One folder puts its path into the edit, several put a text with their number there. With none
// selected the edit keeps what it has, so a typed path survives a cleared selection.
void TFolderTreePanel::SelectionChanged() {
  const QStringList folders = SelectedFolders();
  if (folders.size() > 1) {
    m_folder->setText(FoldersSelectedText(static_cast<int>(folders.size())));
  } else if (folders.size() == 1) {
    m_folder->setText(folders.front());
  }
  // Text alone is enough: after ClearSelection the last path is still in the edit and the button
  // stays enabled.
  m_add->setEnabled(!folders.isEmpty() || !m_folder->text().isEmpty());
}

// An empty path, a file or an unreadable folder falls back to m_top. m_pending is set before GoTo,
// because the first attempt may come before the model has read the folders on the way. The edit is
// filled last and directly, so it shows the target even when nothing could be selected yet.
void TFolderTreePanel::ShowPath(const QString& path) {
  const QFileInfo info(path);
  const QString target = !path.isEmpty() && info.isDir() && info.isReadable() ? path : m_top;
  m_pending = target;
  GoTo(target);
  m_folder->setText(target);
}

// An invalid index is no error: the method leaves the selection alone, and m_pending stays set for
// the next directoryLoaded. A valid one becomes the current row, which also selects it and so runs
// SelectionChanged. m_pending is not cleared here, so each further folder loaded on the way
// centres the row again.
void TFolderTreePanel::GoTo(const QString& path) {
  const QModelIndex index = m_model->index(path);
  if (!index.isValid()) return;
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFolderTreePanel::Refresh() {
  // The place is remembered as a path, since model indexes need not survive the change of root
  // below. Without a current row the tree returns to m_top.
  const QModelIndex current = m_tree->currentIndex();
  const QString path = current.isValid() ? m_model->filePath(current) : m_top;
  // Setting the root again makes the model read the watched folders anew.
  m_model->setRootPath(QString());
  m_model->setRootPath(m_top);
  ShowPath(path);
}

void TFolderTreePanel::ClearSelection() { m_tree->clearSelection(); }

void TFolderTreePanel::SetTopForTests(const QString& folder) {
  // m_top is also what ShowPath and Refresh fall back to, so it has to change before the call to
  // ShowPath below.
  m_top = QDir::cleanPath(folder);
  m_model->setRootPath(m_top);
  // The model's root path alone does not limit what the view shows; the root index does.
  m_tree->setRootIndex(m_model->index(m_top));
  ShowPath(m_top);
}

bool TFolderTreePanel::eventFilter(QObject* watched, QEvent* event) {
  // Other watched objects go to the base class; only the viewport is handled here.
  if (watched != m_tree->viewport()) return QWidget::eventFilter(watched, event);
  const auto type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove) {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    // Only a source entry may be dropped here; folders never move on the disk.
    if (drag->mimeData()->hasFormat(TSourceListModel::RowMimeType()))
      drag->acceptProposedAction();
    else
      drag->ignore();
    // True ends the handling here, for refused drags too; otherwise the tree would go on to judge
    // the drag by its own rules.
    return true;
  }
  if (type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (drop->mimeData()->hasFormat(TSourceListModel::RowMimeType())) {
      drop->acceptProposedAction();
      // Only the wish is signalled; the panel holds no list of sources and removes nothing.
      Q_EMIT RemoveRequested();
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
