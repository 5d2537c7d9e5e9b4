// The update check's rules, and its end against a local web server that publishes a
// newer version with a good and with a bad hash: the good download is offered, the
// bad one is deleted with its message, and nothing is run.
#include "app/program_update.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "app/global_settings.h"
#include "engine/net/testing/python_server.h"
#include "engine/net/update_download.h"
#include "foundation/date_format.h"
#include "foundation/program_state.h"
#include "platform/testing/scratch_dir.h"

namespace {

TDateTime Day(int y, int m, int d) { return ToDateTime(QDate(y, m, d)); }

TEST(ProgramUpdate, TheWeeklyCheckIsDueOnItsDayOrAfterAWeek) {
  // 2026-12-09 is a Wednesday, the update weekday 3.
  const TDateTime lastWednesday = Day(2026, 12, 9);
  // The days since the last check are 6, 7, 9 and 0. The first falls short of both limits, the
  // second is due by its weekday, the third by the limit of 7 days alone, and the last has the
  // right weekday but no days gone by.
  const struct {
    TDateTime today;
    bool due;
    TDateTime stored;
  } cases[] = {
      {Day(2026, 12, 15), false, Day(2026, 12, 9)},  // Tuesday
      {Day(2026, 12, 16), true, Day(2026, 12, 16)},  // Wednesday
      {Day(2026, 12, 18), true, Day(2026, 12, 16)},  // Friday, off since
      {Day(2026, 12, 9), false, Day(2026, 12, 9)},   // the day of the last check
  };
  for (const auto& c : cases) {
    // Half a day is added to make it noon: the time of day must change neither the answer nor the
    // stored date, which has none.
    EXPECT_EQ(UpdateCheckDue(c.today + 0.5, 3, lastWednesday), c.due) << DayNumber(c.today);
    EXPECT_EQ(LastUpdateDay(c.today + 0.5, 3), c.stored) << DayNumber(c.today);
  }
}

// The three cases: nothing skipped gives the running version, a skipped version above the running
// one is kept, and a running version that has passed the skipped one takes over.
TEST(ProgramUpdate, ASkippedVersionIsComparedWithUntilTheProgramPassesIt) {
  EXPECT_EQ(VersionToCompare(QString(), QStringLiteral("6.3.13")), QStringLiteral("6.3.13"));
  EXPECT_EQ(VersionToCompare(QStringLiteral("6.3.14"), QStringLiteral("6.3.13")),
            QStringLiteral("6.3.14"));
  EXPECT_EQ(VersionToCompare(QStringLiteral("6.3.14"), QStringLiteral("6.3.15")),
            QStringLiteral("6.3.15"));
}

// Records what the windows were asked; downloads as the download window does.
class TRecordingUpdateUi final : public IUpdateUi {
 public:
  int answer = kUpdateDownload;
  bool confirm = true;
  // Empty: the proposed folder and name are accepted as they are.
  QString target;
  QStringList calls;

  int AskUpdate(const QString& version, bool showNeg, bool autoClose, bool&,
                int& checkHash) override {
    calls << QStringLiteral("ask %1 %2 %3").arg(version).arg(showNeg).arg(autoClose);
    checkHash = kHashCheckNone;  // the user's choice; the download is verified all the same
    return answer;
  }
  QString ChooseTarget(const QString& folder, const QString& name) override {
    calls << QStringLiteral("target ") + name;
    return target.isEmpty() ? folder + name : target;
  }
  bool Download(const QString& title, const QString& url, const QString& file, int checkHash,
                QString& errorMsg) override {
    calls << QStringLiteral("download %1 %2").arg(title).arg(checkHash);
    // The engine's own download runs here, so the hash check and the removal of a bad file are
    // tested for real; just the window is replaced.
    return DownloadUpdate(url, file, checkHash, {}, {}, errorMsg);
  }
  bool Confirm(const QString& text) override {
    // Only the text before the first carriage return is logged, which keeps the expected lists to
    // one line a call.
    calls << QStringLiteral("confirm ") + text.section(u'\r', 0, 0);
    return confirm;
  }
  void Info(const QString& text) override { calls << QStringLiteral("info ") + text; }
  void Error(const QString& text) override { calls << QStringLiteral("error ") + text; }
  void OpenUrl(const QString& url) override { calls << QStringLiteral("open ") + url; }
};

class ProgramUpdateServerTest : public ::testing::Test {
 protected:
  ProgramUpdateServerTest() {
    // The server comes first because its port is part of the URL: port 0 lets the system pick a
    // free one, so that parallel runs do not collide. The variable must be set before Check, where
    // StartUpdateThread reads it.
    server = std::make_unique<TPythonServer>(
        QStringList{QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), site.path(),
                    QStringLiteral("0")});
    qputenv("KORVANE_UPDATE_URL",
            QStringLiteral("http://127.0.0.1:%1/").arg(server->Port()).toUtf8());
    // The settings file and the downloads lie in the scratch folder, away from the user's own.
    settings.ConfigFileName = home.path() + QStringLiteral("/Korvane.cfg");
    settings.DownloadDir = home.path() + QStringLiteral("/downloads/");
    QDir().mkpath(settings.DownloadDir);
    Publish("kv-setup-63.ver", "6.9.0.0\r\n");
    Publish("kv-setup-63.loc", "kv-setup-69.run");
    Publish("kv-setup-69.run", kSetup);
  }
  ~ProgramUpdateServerTest() override { qunsetenv("KORVANE_UPDATE_URL"); }

  // WriteOnly truncates, so publishing a name again replaces its content. A failed ASSERT_TRUE
  // leaves just this helper, not the calling test.
  void Publish(const char* name, const QByteArray& data) {
    QFile f(site.path() + u'/' + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  // One check on request, run to its end.
  void Check() {
    // showFault is true, as for a check the user asked for: the absence of an update is then
    // reported.
    std::unique_ptr<TUpdateThread> thread(
        StartUpdateThread(settings, state, QStringLiteral("6.3.0"), true, {}, {}));
    ASSERT_TRUE(thread->wait(120000));
    UpdateCheckDone(*thread, settings, false, false, home.path(), ui);
  }
  QString Downloaded() const { return settings.DownloadDir + QStringLiteral("kv-setup-69.run"); }

  static inline const QByteArray kSetup = "#!/bin/sh\necho installed > /tmp/kv-never-run\n";
  // Members are destroyed in reverse order, so the server goes before the folder it serves;
  // settings is built on state and has to follow it.
  TScratchDir site, home;
  std::unique_ptr<TPythonServer> server;
  TProgramState state;
  TGlobalSettings settings{state};
  TRecordingUpdateUi ui;
};

TEST_F(ProgramUpdateServerTest, AVerifiedDownloadIsOfferedAndNotRun) {
  ASSERT_GT(server->Port(), 0) << server->Errors().toStdString();
  // The digest is published in upper case, so the test also needs the comparison to accept such
  // digits.
  Publish("kv-setup-69.sha256",
          QCryptographicHash::hash(kSetup, QCryptographicHash::Sha256).toHex().toUpper());
  Check();
  // The dialog set the hash check to none, yet the download was called with 2, SHA-256:
  // DownloadNewVersion replaced the choice. The folder is opened, not the file.
  EXPECT_EQ(ui.calls,
            QStringList({"ask 6.9.0.0 0 0", "target kv-setup-69.run",
                         "download Download Korvane Version 6.9.0.0 2",
                         "confirm Download was successful!", "open " + settings.DownloadDir}));
  QFile file(Downloaded());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kSetup);
  EXPECT_FALSE(QFileInfo(Downloaded()).isExecutable());
  EXPECT_EQ(settings.CheckHash, kHashCheckSha256);
}

TEST_F(ProgramUpdateServerTest, ADownloadWithTheWrongHashIsDeleted) {
  ASSERT_GT(server->Port(), 0) << server->Errors().toStdString();
  // 64 digits is the right length for SHA-256, so the download fails on the comparison and not on
  // a malformed hash.
  Publish("kv-setup-69.sha256", QByteArray(64, 'a'));
  Check();
  // Ask, target, download and error: no question about installing follows. It is an ASSERT because
  // calls[3] is read next.
  ASSERT_EQ(ui.calls.size(), 4) << ui.calls.join(u'\n').toStdString();
  EXPECT_EQ(ui.calls[3].section(u'\r', 0, 0),
            QStringLiteral("error Error on downloading update (SHA256 verification failed!)"));
  EXPECT_FALSE(QFile::exists(Downloaded()));
}

TEST_F(ProgramUpdateServerTest, SkippedVersionsAndAbsentUpdatesAreReported) {
  ASSERT_GT(server->Port(), 0) << server->Errors().toStdString();
  ui.answer = kUpdateSkip;
  Check();
  EXPECT_EQ(settings.LastCheckedVersion, QStringLiteral("6.9.0.0"));
  ui.calls.clear();
  // 6.2 is older than the 6.3.0 that Check passes as the running version, so the second check ends
  // without an offer.
  Publish("kv-setup-63.ver", "6.2\r\n");
  Check();
  EXPECT_EQ(ui.calls, QStringList{"info There is no new update available!"});
}

}  // namespace
