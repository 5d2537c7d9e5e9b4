#include "ui/widgets/file_choice.h"

#include <QFileDialog>

#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/window_routines.h"

namespace {

std::function<QStringList(const TFileChoice&)>& Chooser() {
  static std::function<QStringList(const TFileChoice&)> chooser;
  return chooser;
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
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  SetFileTypes(dialog, choice.filter);
  const QStringList filters = dialog.nameFilters();
  if (choice.filterIndex >= 0 && choice.filterIndex < filters.size())
    dialog.selectNameFilter(filters[choice.filterIndex]);
  if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}
