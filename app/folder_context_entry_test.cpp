// The folder entry of the context menus: a valid desktop entry whose command keeps a
// program path with blanks whole, and that goes again when switched off.
#include "app/folder_context_entry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(FolderContextEntry, IsValidAndNamesTheProgramWhole) {
  QTemporaryDir dir;
  const QString apps = dir.filePath(QStringLiteral("share/applications"));
  const QString program = QStringLiteral("/opt/back up/korvane");
  ASSERT_TRUE(SetContextMenu(true, apps, program, QStringLiteral("Backup this folder")));
  const QString file = FolderContextEntryName(apps);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/back up/korvane\" -hide -dir:%f\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("MimeType=inode/directory;")));
  QProcess validate;
  validate.start(QStringLiteral("desktop-file-validate"), {file});
  ASSERT_TRUE(validate.waitForFinished(30000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

  ASSERT_TRUE(SetContextMenu(false, apps, program, QString()));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(SetContextMenu(false, apps, program, QString()));  // gone already
}

}  // namespace
