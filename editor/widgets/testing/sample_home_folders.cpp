#include "editor/widgets/testing/sample_home_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeView>

#include "editor/widgets/folder_tree_panel.h"

namespace {

// The home's folders besides the documents: what a desktop user's home holds.
QString SampleHome() {
  static const QString home = [] {
    const QString path = QDir::homePath();
    for (const char* sub : {"Music/Albums", "Music/Podcasts", "Pictures/Holidays 2026",
                            "Pictures/Family", "Pictures/Screenshots"})
      QDir().mkpath(path + u'/' + QLatin1String(sub));
    return path;
  }();
  SampleDocuments();
  return home;
}

// Waits while the tree's model reads the folder at index on its worker.
void AwaitListed(const QFileSystemModel& model, const QModelIndex& index) {
  const QDeadlineTimer deadline(5000);
  while (model.rowCount(index) == 0 && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

QString SampleDocuments() {
  static const QString root = [] {
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    for (const char* sub : {"Invoices/Archive", "Invoices/Drafts", "Letters/2025", "Letters/2026",
                            "Projects/Korvane", "Taxes 2025", "tmp", "Photos"})
      QDir().mkpath(documents + u'/' + QLatin1String(sub));
    // Times of their own, so that the lists show a user's dates, not the gallery's run.
    const struct {
      const char* name;
      QDateTime changed;
    } files[] = {{"Invoice 2026-03.pdf", QDateTime(QDate(2026, 3, 31), QTime(10, 12))},
                 {"Invoice 2026-04.pdf", QDateTime(QDate(2026, 4, 30), QTime(9, 47))},
                 {"notes.txt", QDateTime(QDate(2026, 5, 4), QTime(18, 3))},
                 {"budget.ods", QDateTime(QDate(2026, 1, 12), QTime(20, 31))},
                 {".settings", QDateTime(QDate(2025, 11, 2), QTime(8, 15))},
                 {"photo-0815.jpg", QDateTime(QDate(2026, 2, 21), QTime(14, 55))}};
    const auto setChanged = [](const QString& path, const QDateTime& changed) {
      const timespec times[2] = {{changed.toSecsSinceEpoch(), 0}, {changed.toSecsSinceEpoch(), 0}};
      utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    };
    const QString invoices = documents + QStringLiteral("/Invoices/");
    for (const auto& f : files) {
      QFile file(invoices + QLatin1String(f.name));
      if (!file.open(QIODevice::WriteOnly)) continue;
      file.write(QByteArray(4096, 'x'));
      file.close();
      setChanged(file.fileName(), f.changed);
    }
    for (const char* sub : {"Archive", "Drafts"})
      setChanged(invoices + QLatin1String(sub), QDateTime(QDate(2026, 1, 2), QTime(11, 0)));
    return documents;
  }();
  return root;
}

void ShowSampleFolderTree(TFolderTreePanel& panel, const QString& shown) {
  panel.SetTopForTests(SampleHome());
  panel.ShowPath(shown);
  QTreeView* tree = panel.Tree();
  const auto* model = static_cast<const QFileSystemModel*>(tree->model());
  AwaitListed(*model, tree->rootIndex());
  // Opened, as a user who looks for one of its subfolders has it (where it lies in the
  // home: without a private /home the sample's paths lie elsewhere).
  const QModelIndex folder = tree->currentIndex();
  if (!folder.isValid() || folder == tree->rootIndex()) return;
  tree->expand(folder);
  AwaitListed(*model, folder);
}
