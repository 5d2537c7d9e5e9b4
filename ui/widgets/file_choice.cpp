/*
 * Chooses files in one of three ways, tried in order: the installed chooser function, the folder
 * dialog, or a QFileDialog set up from the TFileChoice. AddEncodings extends the QFileDialog by a
 * row, whose selection is read only after the dialog is accepted.
 */
#include "ui/widgets/file_choice.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "ui/dialog_texts.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/window_routines.h"

namespace {

std::function<QStringList(const TFileChoice&)>& Chooser() {
  static std::function<QStringList(const TFileChoice&)> chooser;
  return chooser;
}

// A choice of encodings below the dialog's file types; null when the dialog has no room
// for it.
QComboBox* AddEncodings(QFileDialog& dialog, const QStringList& encodings) {
  if (encodings.isEmpty()) return nullptr;
  // Only the program's own dialog can take a further field.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The layout exists only in Qt's own dialog, so the option above has to come first.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return nullptr;
  auto* combo = new QComboBox(&dialog);
  combo->setObjectName(QStringLiteral("cbEncoding"));
  combo->addItems(encodings);
  auto* label = new QLabel(DlgTr("&Encoding:"), &dialog);
  label->setBuddy(combo);
  // rowCount is the first row below the existing ones, so nothing in the grid is covered.
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(combo, row, 1);
  return combo;
}

}  // namespace

void SetFileChooserForTests(std::function<QStringList(const TFileChoice&)> chooser) {
  Chooser() = std::move(chooser);
}

QStringList ChooseFiles(const TFileChoice& choice) {
  if (Chooser()) return Chooser()(choice);
  if (choice.chooseFolder) {
    QString dir = choice.folder;
    if (!ShowShellDirDialog(choice.title, true, true, choice.fileName, dir)) return {};
    return {dir};
  }
  QFileDialog dialog(MainWindow(), choice.title, choice.folder);
  dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(choice.save       ? QFileDialog::AnyFile
                     : choice.multiple ? QFileDialog::ExistingFiles
                                       : QFileDialog::ExistingFile);
  // An existing name is returned without a question, so asking before overwriting is left to the
  // caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  SetFileTypes(dialog, choice.filter);
  const QStringList filters = dialog.nameFilters();
  // An index outside the list keeps the dialog's own preselection.
  if (choice.filterIndex >= 0 && choice.filterIndex < filters.size())
    dialog.selectNameFilter(filters[choice.filterIndex]);
  if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
  const QComboBox* encodings = AddEncodings(dialog, choice.encodings);
  if (dialog.exec() != QDialog::Accepted) return {};
  // Without the combo box the index is 0; after a cancel *encoding keeps its old value.
  if (choice.encoding) *choice.encoding = encodings ? encodings->currentIndex() : 0;
  return dialog.selectedFiles();
}
