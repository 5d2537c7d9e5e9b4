/*
 * Writes small task files into a temporary folder and checks the view read from them. ViewOf puts
 * the given keys under [Global] and names a settings file that is not there, so its views have no
 * schedule. The schedule test writes a settings file of its own. The height test needs neither
 * files nor the fixture.
 */
#include "editor/start_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class StartViewTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The file is
    // closed when this function returns, so its text is on disk before a reader opens it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  TStartView ViewOf(const QByteArray& global) {
    // Each call overwrites the same t.buj. The keys may go on with another section header, as the
    // FTP case does.
    return ReadStartView(Write("t.buj", "[Global]\n" + global), dir.filePath("none.ini"));
  }
  // The fixture is made anew for each test, so no test sees another's files.
  QTemporaryDir dir;
};

TEST_F(StartViewTest, ProcessingImageFollowsCompressAndEncrypt) {
  const struct {
    const char* keys;
    TStartImage image;
    const char* hint;
  } cases[] = {
      {"Compress=1\nEncrypt=3\n", TStartImage::kCompressEncrypt, "Encrypt and compress files"},
      {"Compress=1\nEncrypt=0\n", TStartImage::kCompress, "Compress files"},
      {"Encrypt=1\n", TStartImage::kEncrypt, "Encrypt files"},
      {"Compress=0\n", TStartImage::kNone, ""},
  };
  // Encrypt=3 in the first row shows that values above 1 count too, and the rows that leave a key
  // out show that its absence means off.
  for (const auto& c : cases) {
    const TStartView view = ViewOf(c.keys);
    EXPECT_EQ(view.process, c.image) << c.keys;
    EXPECT_EQ(view.processHint, QString::fromLatin1(c.hint)) << c.keys;
  }
}

TEST_F(StartViewTest, DestinationCarriesTheZipNameOfZipLayouts) {
  // The first row has no ZipName and gets the default with its placeholder unexpanded. DestMode=3
  // ignores the ZipName it has. The FTP row gives no port, yet the address shows 21.
  const struct {
    const char* keys;
    const char* destination;
  } cases[] = {
      {"DestMode=5\nDestination=/media/usb/backup\n", "/media/usb/backup/KV-Zip-%date%.zip"},
      {"DestMode=4\nDestination=/b/\nZipName=Photos.ZIP\n", "/b/Photos.ZIP"},
      {"DestMode=3\nDestination=/b\nZipName=Photos\n", "/b"},
      {"DestMode=6\nFtpBackup=1\nZipName=Photos\n[Ftp]\nHost=files.example.org\nSubDir=/up\n",
       "ftp://files.example.org:21/up/Photos.zip"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ViewOf(c.keys).destination, QString::fromUtf8(c.destination)) << c.keys;
}

TEST_F(StartViewTest, NoteBecomesLinesAndMarksFollowTheirKeys) {
  const TStartView view = ViewOf(
      "Note=Letters and #invoices#,Weekly to USB\nPreWait=8192\nSendMail=1\nBakFiles=1\n"
      "LastBackup=2026-03-14 18:05\n");
  // The comma separates the lines, and each "#" has become a double quote.
  EXPECT_EQ(view.noteLines, QStringList({"Letters and \"invoices\"", "Weekly to USB"}));
  EXPECT_TRUE(view.external);
  EXPECT_TRUE(view.mail);
  EXPECT_TRUE(view.security);
  // The time of the last run in the form of the window's language.
  const QLocale saved;
  // The default locale belongs to the whole process, so the saved one is set again below;
  // otherwise later tests would format dates the German way.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ViewOf("LastBackup=2026-03-14 18:05\n").lastBackup,
            "Last backed up: 14.03.2026 18:05:00");
  QLocale::setDefault(saved);

  // Both values are non-zero, but neither contains the bit 0x2000, so no external program is
  // reported.
  const TStartView plain = ViewOf("PreWait=1\nPostWait=4096\nSendMail=0\n");
  EXPECT_TRUE(plain.noteLines.isEmpty());
  EXPECT_FALSE(plain.external);
  EXPECT_FALSE(plain.mail);
  EXPECT_FALSE(plain.security);
  EXPECT_TRUE(plain.lastBackup.isEmpty());
}

TEST_F(StartViewTest, AutomaticScheduleIsFoundInTheSettingsFileAlone) {
  const QString task = Write("Daily.buj", "[Global]\nDestination=/b\n");
  QByteArray settings = "[Config]\nTaskCount=16\n";
  // Slot 3 alone names the task, in upper case to show that case is ignored. Its Mode=1 makes the
  // schedule active and gives the logon text expected below; the other slots name another file.
  for (int slot = 0; slot < 16; ++slot)
    settings += "[AutoTask" + QByteArray::number(slot) +
                "]\nName=" + (slot == 3 ? task.toUpper().toUtf8() : QByteArray("/other.buj")) +
                "\nMode=" + (slot == 3 ? "1" : "0") + "\n";
  const QString ini = Write("Korvane.ini", settings);
  EXPECT_EQ(FindAutoTaskInIni(ini, task), 3);
  const TStartView view = ReadStartView(task, ini);
  EXPECT_EQ(view.schedule, TStartImage::kScheduleActive);
  EXPECT_EQ(view.scheduleHint, "Time schedule for backup: On next logon");

  // Beyond the counted slots, or without the file, there is no schedule.
  EXPECT_EQ(
      FindAutoTaskInIni(
          Write("two.ini", "[Config]\nTaskCount=2\n[AutoTask3]\nName=" + task.toUtf8() + "\n"),
          task),
      -1);
  EXPECT_EQ(ReadStartView(task, dir.filePath("missing.ini")).schedule, TStartImage::kNone);
}

TEST(StartDialogHeight, NoteLinesAddTheirHeightAndTheScaledMargins) {
  EXPECT_EQ(StartDialogHeight(200, 0, 15, 1.0), 205);
  EXPECT_EQ(StartDialogHeight(200, 2, 15, 1.0), 200 + 15 + 2 * 17 + 4);
  // At scale 2 the margins 15, 2 and 4 become 30, 4 and 8, while the line height of 30 is taken as
  // given: 4 + 30 = 34 for the line.
  EXPECT_EQ(StartDialogHeight(400, 1, 30, 2.0), 400 + 30 + 34 + 8);
}

}  // namespace
