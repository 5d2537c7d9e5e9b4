/*
 * Lets the user pick single files of a folder and turns the choice into a file-name filter.
 * Prepare fills the right-hand list from the filter and starts the model's reading of the folder
 * for the left-hand one. The buttons and double clicks move names by AddSelected and
 * RemoveSelected. The widgets hold the choice while the dialog is open; Execute writes it to the
 * caller's filter only after OK.
 */
#include "editor/widgets/select_files_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/file_selection.h"
#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/listing_status.h"
#include "foundation/safe_format.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "ui/widgets/msg_dialog.h"

TSelectFilesDialog::TSelectFilesDialog(QWidget* parent)
    : TKvDialog(parent), m_model(new TFolderListModel(false, this)) {
  setObjectName(QStringLiteral("SelectFilesDialog"));
  setWindowTitle(Tr("Files to be backed up"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* dirRow = new QHBoxLayout;
  auto* dirLabel = new QLabel(Tr("&Directory:"), this);
  m_dir = new QLineEdit(this);
  m_dir->setObjectName(QStringLiteral("edDir"));
  m_dir->setReadOnly(true);
  dirLabel->setBuddy(m_dir);
  dirRow->addWidget(dirLabel);
  dirRow->addWidget(m_dir, 1);
  layout->addLayout(dirRow);

  auto* lists = new QGridLayout;
  auto* existingLabel = new QLabel(Tr("E&xisting files:"), this);
  m_existing = new QListView(this);
  m_existing->setObjectName(QStringLiteral("lbExisting"));
  m_existing->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Lets the view measure one row for all, which keeps a folder with many files quick to lay out.
  m_existing->setUniformItemSizes(true);
  m_existing->setModel(m_model);
  m_existing->setMinimumSize(240, 260);
  existingLabel->setBuddy(m_existing);
  auto* selectedLabel = new QLabel(Tr("&Selected files:"), this);
  m_selected = new QListWidget(this);
  m_selected->setObjectName(QStringLiteral("lbSelected"));
  m_selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_selected->setMinimumSize(240, 260);
  selectedLabel->setBuddy(m_selected);
  auto* add = new QPushButton(QStringLiteral(">"), this);
  add->setObjectName(QStringLiteral("btAdd"));
  add->setToolTip(Tr("Add selected files"));
  add->setAccessibleName(add->toolTip());
  // Keeps Enter for the OK button while the focus is on the arrow; the remove button does the
  // same.
  add->setAutoDefault(false);
  auto* remove = new QPushButton(QStringLiteral("<"), this);
  remove->setObjectName(QStringLiteral("btRemove"));
  remove->setToolTip(Tr("Remove selected files"));
  remove->setAccessibleName(remove->toolTip());
  remove->setAutoDefault(false);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch();
  lists->addWidget(existingLabel, 0, 0);
  lists->addWidget(selectedLabel, 0, 2);
  lists->addWidget(m_existing, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(m_selected, 1, 2);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(2, 1);
  layout->addLayout(lists, 1);
  layout->addWidget(new TListingStatus(*m_model, this));
  m_exclude = new QCheckBox(Tr("&Backup all files except the selected"), this);
  m_exclude->setObjectName(QStringLiteral("cbExclude"));
  layout->addWidget(m_exclude);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("&OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("&Cancel"), "btnCancel", false, QDialog::Rejected));
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TSelectFilesDialog::AddSelected);
  connect(remove, &QPushButton::clicked, this, &TSelectFilesDialog::RemoveSelected);
  connect(m_existing, &QListView::doubleClicked, this, &TSelectFilesDialog::AddSelected);
  connect(m_selected, &QListWidget::itemDoubleClicked, this, &TSelectFilesDialog::RemoveSelected);
  finishSetup();
}

// Can be called again for another folder: the old selection is cleared before the filter's names
// are added. The selected list comes from the filter alone, so it may name files that the folder
// does not hold.
void TSelectFilesDialog::Prepare(const QString& dir, const TTextFilter& filter) {
  m_dir->setText(dir);
  m_selected->clear();
  m_selected->addItems(SelectedFilesOf(filter.Filter()));
  m_exclude->setChecked(filter.Mode() == TFilterMode::fmExclude);
  m_model->Load(dir);
}

QString TSelectFilesDialog::FilterText() const {
  QStringList masks;
  for (int row = 0; row < m_selected->count(); ++row) masks << m_selected->item(row)->text();
  return FilterTextOf(masks);
}

bool TSelectFilesDialog::ExcludeSelected() const { return m_exclude->isChecked(); }

// Adds the files marked on the left to the selected ones. AddSelectedFiles decides which names
// join the list and which are refused.
void TSelectFilesDialog::AddSelected() {
  QList<int> rows;
  // A selection can hold an index for several columns of a row; counting only the name column
  // takes each file once. The order of the indexes follows the selecting, hence the sort back to
  // the order on screen.
  for (const QModelIndex& index : m_existing->selectionModel()->selectedIndexes())
    if (index.column() == TFolderListModel::kName) rows << index.row();
  std::sort(rows.begin(), rows.end());
  QStringList picked;
  for (const int row : rows) picked << m_model->Entry(row).Name;
  QStringList selected;
  for (int row = 0; row < m_selected->count(); ++row) selected << m_selected->item(row)->text();
  QStringList refused;
  const QStringList now = AddSelectedFiles(selected, picked, refused);
  // Relies on the result beginning with the names already selected, in their order. With 2 names
  // before and 3 after, only now[2] is appended, and the existing items keep their state.
  for (qsizetype i = selected.size(); i < now.size(); ++i) m_selected->addItem(now[i]);
  // Reported after the accepted names are in the list, so one refused name does not hold up the
  // others.
  for (const QString& name : refused)
    ErrorMsg(SafeFormat(Tr("The file name \"%s\" cannot be used in a file filter!"), name));
}

void TSelectFilesDialog::RemoveSelected() {
  const QList<QListWidgetItem*> items = m_selected->selectedItems();
  // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returned a separate
  // list of pointers, so the loop is not affected by the shrinking selection.
  for (QListWidgetItem* item : items) delete item;
}

bool TSelectFilesDialog::Execute(const QPoint& pos, const QString& dir, TTextFilter& filter) {
  Prepare(dir, filter);
  adjustSize();
  // One negative coordinate is enough for the default place: (-1, 200) is not used as a position.
  placeAt(pos.x() < 0 || pos.y() < 0 ? DefaultPos : pos);
  m_existing->setFocus();
  // Leaves before the filter is touched, so Cancel keeps its text and its mode.
  if (exec() != QDialog::Accepted) return false;
  try {
    filter.SetFilter(FilterText());
  } catch (const EFilterError& error) {
    // A list taken over from an older filter may hold a malformed mask; the filter
    // stays usable and says so.
    ErrorMsg(error.Message());
  }
  // Also reached after a filter error: the message has been shown, the mode is still set and the
  // caller gets true.
  filter.SetMode(ExcludeSelected() ? TFilterMode::fmExclude : TFilterMode::fmInclude);
  return true;
}

bool ShowSelectFilesDialog(const QPoint& pos, const QString& dir, TTextFilter& filter,
                           QWidget* parent) {
  TSelectFilesDialog dialog(parent);
  return dialog.Execute(pos, dir, filter);
}
