/*
 * Tests the association on two levels. The edit of mimeapps.list is checked as plain text, case by
 * case. The rest installs the association into the test's own data and config folders and asks the
 * desktop's tools (desktop-file-validate, xdg-mime, gio) what they make of it, so these tools and
 * update-mime-database must be installed. A small shell script plays the restore program and
 * records how it was started.
 */
#include "restore-program/file_association.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(MimeAppsList, OnlyOurDefaultsChange) {
  // With two types the order of inserted lines shows: each goes in directly below the heading, so
  // the second type comes out first. A type that already has a line is changed in place.
  const QStringList types = {"application/gzip", "application/x-korvane-enc"};
  struct TCase {
    const char* Name;
    QString Before;
    bool Set;
    QString After;
  };
  const TCase cases[] = {
      {"a new file", "", true,
       "[Default "
       "Applications]\napplication/x-korvane-enc=kvrestore.desktop;\napplication/"
       "gzip=kvrestore.desktop;\n"},
      {"another program's types stay, ours go first",
       "[Added Associations]\ntext/plain=ed.desktop;\n[Default "
       "Applications]\ntext/plain=ed.desktop;\napplication/gzip=ark.desktop;\n",
       true,
       "[Added Associations]\ntext/plain=ed.desktop;\n[Default "
       "Applications]\napplication/x-korvane-enc=kvrestore.desktop;\ntext/"
       "plain=ed.desktop;\napplication/gzip=kvrestore.desktop;ark.desktop;\n"},
      {"removing keeps the others' defaults",
       "[Default "
       "Applications]\ntext/plain=ed.desktop;\napplication/"
       "gzip=kvrestore.desktop;ark.desktop;\napplication/x-korvane-enc=kvrestore.desktop;\n",
       false, "[Default Applications]\ntext/plain=ed.desktop;\napplication/gzip=ark.desktop;\n"},
      {"nothing of ours: unchanged", "[Default Applications]\ntext/plain=ed.desktop;\n", false,
       "[Default Applications]\ntext/plain=ed.desktop;\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(EditMimeAppsList(c.Before, types, "kvrestore.desktop", c.Set).toStdString(),
              c.After.toStdString());
  }
}

// The association in this test's own home: the desktop's own tools read it.
class Association : public testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running, so the folder checks at the end
  // guard every write to the data and config folders.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // A stand-in program in a folder with blanks that records its arguments, one a line.
    QDir().mkpath(m_dir.path() + "/my programs");
    Program = m_dir.path() + "/my programs/kv restore";
    QFile f(Program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes the number of arguments and then each argument to a file named after the script plus
    // ".args". The count tells one argument with blanks from several.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n");
    f.close();
    // Without the execute permission the desktop entry could not start the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Entry = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/applications/kvrestore.desktop";
    // The test main gives each test data and config folders of its own: never the user's.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(data.isEmpty());
    ASSERT_TRUE(Entry.startsWith(data + QLatin1Char('/'))) << Entry.toStdString();
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
  }
  // Joins both output streams, so that when a tool fails its message appears in the failed
  // comparison.
  static std::string Tool(const QString& program, const QStringList& args) {
    const TToolResult r = RunTool(program, args);
    return QString::fromUtf8(r.out + r.err).trimmed().toStdString();
  }

  TScratchDir m_dir;
  QString Program;
  QString Entry;
};

TEST_F(Association, YesRegistersTheEntryTheTypesAndTheDefaults) {
  QString error;
  ASSERT_TRUE(SetFileAssociation(Program, error)) << error.toStdString();
  EXPECT_TRUE(RunTool("desktop-file-validate", {Entry}).ok())
      << Tool("desktop-file-validate", {Entry});
  for (const char* type :
       {"application/gzip", "application/x-korvane-gze", "application/x-korvane-enc"})
    EXPECT_EQ(Tool("xdg-mime", {"query", "default", type}), "kvrestore.desktop") << type;

  // The types are known by name, and ".enc" also by its header.
  QFile gze(m_dir.path() + "/a.gze");
  ASSERT_TRUE(gze.open(QIODevice::WriteOnly));
  // The content matches no header, so the type has to come from the ".gze" name.
  gze.write("x");
  gze.close();
  QFile enc(m_dir.path() + "/unnamed");
  ASSERT_TRUE(enc.open(QIODevice::WriteOnly));
  // The reverse of the file above: no extension, so the type has to come from the first three
  // bytes, which the package's magic rule matches. The length is passed along and the filler has
  // no meaning.
  enc.write(QByteArray("QXE\x4b", 4) + QByteArray(40, '\x11'));
  enc.close();
  EXPECT_NE(Tool("gio", {"info", "-a", "standard::content-type", gze.fileName()})
                .find("application/x-korvane-gze"),
            std::string::npos);
  EXPECT_NE(Tool("gio", {"info", "-a", "standard::content-type", enc.fileName()})
                .find("application/x-korvane-enc"),
            std::string::npos);

  // A name with blanks and "$(...)" reaches the program as one argument, unchanged.
  const QString file = m_dir.path() + "/x $(touch pwned) y.gz";
  // Creates the empty file; the script records the path and does not read the content.
  QFile(file).open(QIODevice::WriteOnly);
  ASSERT_TRUE(RunTool("gio", {"launch", Entry, file}).ok()) << Tool("gio", {"launch", Entry, file});
  QFile args(Program + ".args");
  // The launch can return before the script has run, so this polls for its output, up to 600 times
  // 100 ms, one minute.
  for (int i = 0; i < 600 && !args.exists(); ++i) QThread::msleep(100);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // Exactly one argument, and its path unchanged: the count, then the name.
  EXPECT_EQ(QString::fromUtf8(args.readAll()).toStdString(), "1\n" + file.toStdString() + "\n");
  // Checked in two places, because touch would create the file in whatever working folder the
  // command had: the scratch folder or the test's own.
  EXPECT_FALSE(QFile::exists(m_dir.path() + "/pwned"));
  EXPECT_FALSE(QFile::exists("pwned"));
}

// Sets and removes the association on top of another program's default for gzip, the case in which
// removal has to edit a line and not drop it.
TEST_F(Association, NoRemovesOnlyWhatNamesOurEntry) {
  const QString list =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list";
  QDir().mkpath(QFileInfo(list).path());
  QFile f(list);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Setting turns the gzip line into "kvrestore.desktop;ark.desktop;" and adds lines for the other
  // two types. Removing strips the first item and drops the two added lines, whose values become
  // empty.
  f.write("[Default Applications]\ntext/plain=ed.desktop;\napplication/gzip=ark.desktop;\n");
  f.close();
  QString error;
  ASSERT_TRUE(SetFileAssociation(Program, error)) << error.toStdString();
  ASSERT_TRUE(RemoveFileAssociation(error)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(Entry));
  // Asks just that ours is gone: ark.desktop is not installed here, so what the tool reports
  // instead is left open.
  EXPECT_NE(Tool("xdg-mime", {"query", "default", "application/gzip"}), "kvrestore.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The whole file is compared, so a leftover line, a changed order or an extra newline would fail
  // too.
  EXPECT_EQ(f.readAll(),
            "[Default Applications]\ntext/plain=ed.desktop;\napplication/gzip=ark.desktop;\n");
}

}  // namespace
