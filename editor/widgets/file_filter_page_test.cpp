#include "editor/widgets/file_filter_page.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "editor/editor_keys.h"
#include "editor/testing/task_read_back.h"
#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/select_files_dialog.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "foundation/date_format.h"
#include "platform/file_name_codec.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/file_preview_dialog.h"
#include "ui/widgets/file_preview_model.h"

namespace {

class FileFilterPageTest : public TBackupFormFixture {
 protected:
  void OpenTask() {
    // The source takes every type but those it excludes (none).
    ASSERT_TRUE(dir.Write("tasks/t.buj",
                          TaskText(Path("dst"), {{Path("src/a"), true}}) + "BackupMode=1\n"));
    Open(Path("tasks/t.buj"));
    form.SelectEntry(0);
    Child<QTabWidget>("pcSelection")->setCurrentIndex(kSelFiles);
  }
  TExtensionList& Entry() { return *task.Dirs.front(); }
  void Leave(const char* field, const QString& text) {
    auto* edit = Child<QLineEdit>(field);
    edit->setText(text);
    Q_EMIT edit->editingFinished();
  }
  // The files the preview of kind lists, as paths below the entry's folder in bytes.
  QList<QByteArray> Previewed(const char* command) {
    QList<QByteArray> files;
    const TModalAnswer answer([&](QWidget& d) {
      auto& preview = static_cast<TShowFilePreview&>(d);
      // Every row, also those the view takes from the event loop after its first batch.
      auto* model = qobject_cast<TFilePreviewModel*>(
          preview.findChild<QAbstractItemView*>(QStringLiteral("lvFiles"))->model());
      model->FillAll();
      QString folder;
      for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, 0).data(Qt::UserRole).toString();
        if (text.startsWith(u'*'))
          folder = text.mid(3);  // "*./sub/" gives "sub/"
        else if (text.startsWith(u' '))
          files << EncodeFileName(folder + text.mid(1).section(u'|', 0, 0));
      }
      preview.accept();
    });
    form.RunCommand(QString::fromLatin1(command));
    EXPECT_TRUE(answer.answered());
    std::sort(files.begin(), files.end());
    return files;
  }
  // The files a run copied, as paths below the copy of the entry's folder in bytes.
  QList<QByteArray> Copied() {
    QProcess find;
    find.start("find", {Path("dst"), "-type", "f", "-print0"});
    find.waitForFinished();
    const QByteArray marker = EncodeFileName(Path("src/a/"));
    QList<QByteArray> files;
    for (const QByteArray& path : find.readAllStandardOutput().split('\0')) {
      const qsizetype at = path.indexOf(marker.mid(1));
      if (at >= 0) files << path.mid(at + marker.size() - 1);
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(FileFilterPageTest, ThePreviewListsExactlyWhatTheSavedTaskCopies) {
  // src/a: one.txt(3), big.bin(300000), .hidden, sub/two.txt, a name that is not UTF-8,
  // a link to a large file outside, a link back up to src/a (a loop), a link to a folder.
  ASSERT_TRUE(dir.Write("src/a/big.bin", QByteArray(300000, 'x')));
  ASSERT_TRUE(dir.Write("src/a/.hidden", "h"));
  ASSERT_TRUE(dir.Write("src/a/sub/two.txt", "two"));
  ASSERT_TRUE(dir.Write("outside/huge.iso", QByteArray(400000, 'y')));
  ASSERT_TRUE(dir.Write("outside/small.txt", "s"));
  const QByteArray latin1 = EncodeFileName(Path("src/a/")) + "caf\xe9.txt";
  const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "cafe", 4), 4);
  ::close(fd);
  ASSERT_TRUE(QFile::link(Path("outside/huge.iso"), Path("src/a/huge-link.iso")));
  ASSERT_TRUE(QFile::link(Path("outside/small.txt"), Path("src/a/sub/small-link.txt")));
  ASSERT_TRUE(QFile::link(Path("src/a"), Path("src/a/sub/loop")));
  ASSERT_TRUE(QFile::link(Path("outside"), Path("src/a/elsewhere")));
  // More subfolders than the scan reads at a time, some with subfolders of their own,
  // so that the listings read ahead must each land in their own folder.
  QList<QByteArray> wide;
  for (int i = 0; i < 19; ++i) {
    const QByteArray name = "wide/w" + QByteArray::number(i) + (i % 3 ? "/f.txt" : "/in/f.txt");
    ASSERT_TRUE(dir.Write(QString::fromLatin1("src/a/" + name), QByteArray::number(i)));
    wide << name;
  }
  OpenTask();

  // Smaller than 200 kB and not hidden: big.bin, the large link and .hidden stay out.
  Child<QRadioButton>("rbSzSmaller")->click();
  Leave("edMax", "200k");
  EXPECT_EQ(Entry().SizeLimits.MaxSize, 200000);
  EXPECT_TRUE(Child<QLineEdit>("edMax")->isVisible());
  EXPECT_FALSE(Child<QLineEdit>("edMin")->isVisible());
  Child<QCheckBox>("cbHidExclude")->click();
  EXPECT_EQ(Entry().Attributes.Hidden, TAttrMode::amExclude);
  Child<QCheckBox>("cbHidInclude")->click();  // the pair's other box unticks "Not"
  EXPECT_FALSE(Child<QCheckBox>("cbHidExclude")->isChecked());
  Child<QCheckBox>("cbHidExclude")->click();
  EXPECT_FALSE(Child<QCheckBox>("cbHidInclude")->isChecked());
  EXPECT_EQ(Entry().ICount, 23);
  EXPECT_EQ(Child<QLabel>("tsFilesSum")->text().left(8), "23 files");
  Click("sbSaveTask");
  EXPECT_EQ(ReadBack(Path("tasks/t.buj"), "sizemode,maxsize,attributes"),
            (QStringList{"Dir000.attributes=32", "Dir000.maxsize=200000", "Dir000.sizemode=1"}));

  const QList<QByteArray> previewed = Previewed("PreviewBtn");
  QList<QByteArray> expected{"caf\xe9.txt", "one.txt", "sub/small-link.txt", "sub/two.txt"};
  expected << wide;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(previewed, expected);
  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  EXPECT_EQ(Copied(), previewed);
  // What the backup left out is what the exclusion preview lists.
  EXPECT_EQ(Previewed("pmiExludePreview"),
            (QList<QByteArray>{".hidden", "big.bin", "huge-link.iso"}));
}

TEST_F(FileFilterPageTest, TimeSlotControlsFollowTheModeAndStoreTheirValues) {
  OpenTask();
  auto* slot = Child<QComboBox>("cbTimeSlot");
  const auto choose = [&](int index) {
    slot->setCurrentIndex(index);
    Q_EMIT slot->activated(index);
  };
  EXPECT_FALSE(Child<QWidget>("rgTimeSelect")->isVisible());
  choose(4);  // "Today from": the first picker shows a time
  EXPECT_EQ(Entry().TmPeriod.Mode, TTimeMode::tmToday);
  auto* from = Child<QDateTimeEdit>("FromDate");
  EXPECT_TRUE(from->isVisible());
  EXPECT_EQ(from->displayFormat(), "HH:mm");
  from->setTime(QTime(8, 30));
  EXPECT_DOUBLE_EQ(Entry().TmPeriod.DayTime, 510.0 / 1440);
  choose(5);  // "Not older than" with its day count, stored by "Apply settings"
  EXPECT_TRUE(Child<QSpinBox>("reDays")->isVisible());
  EXPECT_FALSE(from->isVisible());
  Child<QSpinBox>("reDays")->setValue(12);
  EXPECT_EQ(Entry().TmPeriod.Days, 1);
  Click("bbApplyTimeslot");
  EXPECT_EQ(Entry().TmPeriod.Days, 12);
  choose(3);  // a period: a "to" before "from" follows it
  auto* to = Child<QDateEdit>("ToDate");
  EXPECT_TRUE(to->isVisible());
  from->setDate(QDate(2024, 5, 1));
  to->setDate(QDate(2024, 4, 1));
  EXPECT_EQ(from->date(), QDate(2024, 4, 1));
  Child<QRadioButton>("rbCreated")->click();
  EXPECT_EQ(Entry().TmPeriod.TmRef, TTimeRef::trCreate);
  EXPECT_EQ(DateOf(Entry().TmPeriod.Dat1), QDate(2024, 4, 1));
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}

TEST_F(FileFilterPageTest, LargeEntriesWaitForUpdateView) {
  OpenTask();
  TExtensionList& entry = Entry();
  EXPECT_FALSE(Child<QPushButton>("btnUpdate_tsFiles")->isEnabled());
  // Every file of a new source carries the archive attribute.
  Child<QCheckBox>("cbArcExclude")->click();
  EXPECT_EQ(entry.ICount, 0);
  Child<QCheckBox>("cbArcExclude")->click();
  EXPECT_EQ(entry.ICount, 1);
  entry.TCount = 5001;
  form.ShowSession();
  EXPECT_TRUE(Child<QPushButton>("btnUpdate_tsFiles")->isEnabled());
  Child<QCheckBox>("cbArcExclude")->click();
  EXPECT_EQ(entry.Attributes.Archive, TAttrMode::amExclude);
  EXPECT_EQ(entry.ICount, 1);  // not rescanned yet
  Click("btnUpdate_tsFiles");
  EXPECT_EQ(entry.ICount, 0);
  EXPECT_FALSE(Child<QPushButton>("btnUpdate_tsFiles")->isEnabled());
}

// Single files picked through the editor's file selection: Cancel after changes keeps
// the task as it was, OK reaches the saved task, and the run copies the files picked.
TEST_F(FileFilterPageTest, SingleFilesPickedInTheEditorAreSavedAndBackedUp) {
  ASSERT_TRUE(dir.Write("src/a/with blank.txt", "b"));
  ASSERT_TRUE(dir.Write("src/a/left.txt", "l"));
  ASSERT_TRUE(
      dir.Write("tasks/t.buj", TaskText(Path("dst"), {{Path("src/a"), true}}) +
                                   "BackupMode=1\nFileMode=1\nFilterMode=1\nFilter=one.txt\n"));
  Open(Path("tasks/t.buj"));
  form.SelectEntry(0);
  Child<QTabWidget>("pcSelection")->setCurrentIndex(kSelFiles);
  ASSERT_EQ(Entry().SubDirMode, TSubDirMode::sdmFiles);
  // Adds "with blank.txt" in the dialog the filter button opens, then presses button.
  // The button opens one dialog: a second one is counted and closed, never left waiting.
  const auto pick = [&](const char* button) {
    int opened = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal->objectName() != "SelectFilesDialog") return;
      if (++opened > 1) {
        modal->close();
        return;
      }
      poll.stop();
      TFolderListModel& model = *modal->findChild<TFolderListModel*>();
      // Whatever the checks find, the button is pressed.
      if (QTest::qWaitFor([&] { return !model.Busy(); })) {
        auto* existing = modal->findChild<QListView*>(QStringLiteral("lbExisting"));
        for (int row = 0; row < model.rowCount(); ++row)
          if (model.index(row, 0).data().toString() == "with blank.txt")
            existing->selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select);
        modal->findChild<QPushButton*>(QStringLiteral("btAdd"))->click();
        EXPECT_EQ(modal->findChild<QListWidget*>(QStringLiteral("lbSelected"))->count(), 2);
      }
      modal->findChild<QPushButton*>(QLatin1String(button))->click();
      poll.start();
    });
    poll.start(5);
    Click("FilterBtn");
    EXPECT_EQ(opened, 1);
  };

  pick("btnCancel");
  EXPECT_EQ(Entry().FFilter->Filter(), "one.txt");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  EXPECT_FALSE(Child<QPushButton>("sbSaveTask")->isEnabled());

  pick("btnOk");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  Click("sbSaveTask");
  EXPECT_EQ(ReadBack(Path("tasks/t.buj"), "filemode,filter,filtermode"),
            (QStringList{"Dir000.filemode=1", "Dir000.filter=one.txt|with blank.txt",
                         "Dir000.filtermode=1"}));
  QString errors;
  ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("tasks/t.buj")}, &errors),
            0)
      << errors.toStdString();
  EXPECT_EQ(Copied(), (QList<QByteArray>{"one.txt", "with blank.txt"}));
}

}  // namespace
