/*
 * Shows one folder's listing at a time in a modal window. Prepare fixes the root folder and loads
 * it through ShowFolder, which Open and Up also call, so the label, tool tips, up button and model
 * change together. The current folder is not stored here: Shown reads it back from the model. When
 * a reading ends, the model's BusyChanged signal puts the cursor on the first row, ready for the
 * keyboard.
 */
#include "editor/widgets/show_files_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/listing_status.h"
#include "foundation/date_format.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/msg_dialog.h"

TShowFilesDialog::TShowFilesDialog(QWidget* parent)
    : TKvDialog(parent), m_model(new TFolderListModel(true, this)) {
  setObjectName(QStringLiteral("ShowFilesDialog"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_folder = new QLabel(this);
  m_folder->setObjectName(QStringLiteral("lbDirectory"));
  // Plain text keeps a folder name that happens to contain markup from being rendered as rich
  // text.
  m_folder->setTextFormat(Qt::PlainText);
  top->addWidget(m_folder, 1);
  m_up = new QPushButton(Tr("One directory &up"), this);
  m_up->setObjectName(QStringLiteral("btUp"));
  // Push buttons in a QDialog are auto-default; left so, this one could take the Enter that is
  // meant for the list.
  m_up->setAutoDefault(false);
  top->addWidget(m_up);
  layout->addLayout(top);
  m_view = new QTreeView(this);
  m_view->setObjectName(QStringLiteral("lvFiles"));
  m_view->setRootIsDecorated(false);
  m_view->setUniformRowHeights(true);
  m_view->setAllColumnsShowFocus(true);
  m_view->setModel(m_model);
  m_view->setMinimumSize(520, 300);
  layout->addWidget(m_view, 1);
  layout->addWidget(new TListingStatus(*m_model, this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // Enter opens the folder under the cursor: it never closes the window.
  buttons->addWidget(ResultButton(this, Tr("&OK"), "btnOk", false, QDialog::Accepted));
  layout->addLayout(buttons);
  connect(m_view, &QTreeView::activated, this, &TShowFilesDialog::Open);
  connect(m_up, &QPushButton::clicked, this, &TShowFilesDialog::Up);
  connect(m_model, &TFolderListModel::BusyChanged, this, [this] {
    // An empty folder has no first row to take the cursor.
    if (!m_model->Busy() && m_model->rowCount() > 0) m_view->setCurrentIndex(m_model->index(0, 0));
  });
  finishSetup();
}

void TShowFilesDialog::Prepare(const QString& title, const QString& dir) {
  setWindowTitle(title.isEmpty() ? Tr("Show files") : title);
  // The trailing delimiter makes the comparisons with m_root work on whole names: "/a/top/" is no
  // prefix of "/a/topmost/".
  m_root = AddPathDelimiter(dir);
  ShowFolder(m_root);
}

QString TShowFilesDialog::Shown() const { return m_model->Folder(); }

void TShowFilesDialog::ShowFolder(const QString& folder) {
  m_folder->setText(folder);
  m_folder->setToolTip(Tr("Directory:") + u' ' + folder);
  m_view->setToolTip(m_folder->toolTip());
  m_up->setEnabled(folder != m_root);
  m_model->Load(folder);
  m_view->setFocus();
}

void TShowFilesDialog::Open(const QModelIndex& index) {
  // The row's name is joined to Shown() below, so both must come from one finished listing;
  // activation during a reading is dropped.
  if (!index.isValid() || m_model->Busy()) return;
  const TListedEntry& entry = m_model->Entry(index.row());
  if (entry.IsFolder) ShowFolder(AddPathDelimiter(JoinPath(Shown(), entry.Name)));
}

void TShowFilesDialog::Up() {
  const QString shown = Shown();
  if (shown == m_root || !shown.startsWith(m_root)) return;
  // The trailing "/" goes first, so that lastIndexOf finds the one before the last name:
  // "/data/sub/x/" becomes "/data/sub/x", and its first 10 characters give "/data/sub/".
  const QString inner = shown.chopped(1);
  ShowFolder(inner.left(inner.lastIndexOf(u'/') + 1));
}

void TShowFilesDialog::resizeEvent(QResizeEvent* event) {
  TKvDialog::resizeEvent(event);
  FitColumns();
}

void TShowFilesDialog::FitColumns() {
  // The name takes what the size and time columns leave. The time column is as wide as a
  // time of the user's format with two-digit day, month and hour, and an evening mark
  // where the format has one.
  const int width = m_view->viewport()->width();
  const QString widest = DateTimeToShortStr(ToDateTime(QDate(2026, 12, 28), QTime(22, 58)));
  const int side = m_view->fontMetrics().horizontalAdvance(widest) + 24;
  m_view->setColumnWidth(TFolderListModel::kSize, side * 2 / 3);
  m_view->setColumnWidth(TFolderListModel::kModified, side);
  // 5/3 of side is the sum of the two columns above. With side 150 they take 100 and 150, so a
  // width of 600 leaves 350 for the name; at 300 the minimum of 120 applies and the columns exceed
  // the view.
  m_view->setColumnWidth(TFolderListModel::kName, std::max(120, width - side * 5 / 3));
}

void ShowFilesDialog(const QString& title, const QString& dir, QWidget* parent) {
  if (!IsDirectory(dir)) {
    ErrorMsg(SafeFormat(Tr("Directory not found:\r\n%s!"), dir));
    return;
  }
  TShowFilesDialog dialog(parent);
  dialog.Prepare(title, dir);
  dialog.adjustSize();
  dialog.placeAt(DefaultPos);
  dialog.exec();
}
