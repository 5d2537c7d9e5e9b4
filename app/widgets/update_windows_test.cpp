// The update dialog's answers and what they write back, and the download window
// against a local web server: a download whose hash matches is kept, one whose hash
// does not is gone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/program_update.h"
#include "app/widgets/download_window.h"
#include "app/widgets/update_dialog.h"
#include "engine/net/testing/python_server.h"
#include "engine/net/update_download.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/new_progress_bar.h"
#include "ui/widgets/testing/run_script.h"

namespace {

// Drives the real dialog once for each way of closing it. Each case starts with clean false and no
// hash check, and the script then ticks the box and MD5, so values that come back unchanged show
// that the answer held them back.
TEST(UpdateDialog, AnswersWriteBackOnlyOnYes) {
  const struct {
    const char* press;  // nullptr: the dialog's own close
    bool showNeg;
    int answer;
    bool clean;
    int hash;
  } cases[] = {{"YesBtn", true, kUpdateDownload, true, kHashCheckMd5},
               {"LaterBtn", true, kUpdateLater, false, kHashCheckNone},
               {"NoBtn", true, kUpdateSkip, false, kHashCheckNone},
               {nullptr, false, kUpdateLater, false, kHashCheckNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press ? c.press : "timer");
    bool clean = false;
    int hash = kHashCheckNone;
    // Both flags start as the opposite of what the last case expects, so that case fails if the
    // script never ran.
    bool noShown = true;
    bool timerRunning = false;
    TScript script;
    // Registered before Execute, which blocks in its own event loop until the script has closed
    // the dialog.
    script.Answer([&](QWidget& w) {
      auto* timer = w.findChild<QTimer*>(QStringLiteral("tmAutoClose"));
      noShown = w.findChild<QPushButton*>(QStringLiteral("NoBtn"))->isVisible();
      w.findChild<QCheckBox*>(QStringLiteral("cbCleanDownload"))->setChecked(true);
      w.findChild<QRadioButton*>(QStringLiteral("rbMd5"))->setChecked(true);
      // Read before the dialog is closed, since Execute stops the timer on its way out, and before
      // start(0) below replaces the interval.
      timerRunning = timer->isActive() && timer->interval() == 10000;
      if (c.press)
        w.findChild<QPushButton*>(QLatin1String(c.press))->click();
      else
        timer->start(0);  // its 10 s have passed
    });
    TUpdateDialog dialog;
    // A case without a button asks for auto-close: a null press makes the third argument true, and
    // the timer gives the answer.
    EXPECT_EQ(dialog.Execute(QStringLiteral("6.9"), c.showNeg, !c.press, clean, hash), c.answer);
    EXPECT_EQ(noShown, c.showNeg);
    EXPECT_EQ(timerRunning, !c.press);
    EXPECT_EQ(clean, c.clean);
    EXPECT_EQ(hash, c.hash);
  }
}

// Both cases use the same target path. The file kept by the first is still there when the second
// starts, so the second also shows that a failed check leaves no older file behind.
TEST(DownloadWindow, KeepsOnlyAVerifiedDownload) {
  TScratchDir site, target;
  const QByteArray setup = "#!/bin/sh\nexit 0\n";
  // ASSERT_TRUE needs a function returning void and leaves only this lambda, not the test. The
  // file is closed on return, so its data is written before the server is asked for it.
  const auto publish = [&](const char* name, const QByteArray& data) {
    QFile f(site.path() + u'/' + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  };
  publish("setup.run", setup);
  // Port 0 lets the system pick a free port, which server.Port() then reports.
  TPythonServer server({QStringLiteral("-m"), QStringLiteral("http.server"),
                        QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--directory"), site.path(), QStringLiteral("0")});
  ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
  const QString url = QStringLiteral("http://127.0.0.1:%1/setup.run").arg(server.Port());
  const QString file = target.path() + QStringLiteral("/setup.run");
  const struct {
    QByteArray hash;
    bool kept;
    const char* error;
  } cases[] = {
      {QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex(), true, ""},
      {QByteArray(64, '0'), false, "SHA256 verification failed!"},
  };
  // The second hash has the right length, 64 hex digits for 32 bytes, so it fails by its value and
  // not by its form.
  for (const auto& c : cases) {
    // Opening for writing truncates the file, so each case replaces the hash of the one before.
    publish("setup.sha256", c.hash);
    QString error;
    EXPECT_EQ(DownloadFile(QStringLiteral("Download Korvane Version 6.9"), url, file, error,
                           kHashCheckSha256, {}, {}),
              c.kept);
    EXPECT_EQ(error, QLatin1String(c.error));
    EXPECT_EQ(QFile::exists(file), c.kept);
  }
  // The window's bar is the kit's: empty before the download, full after it.
  TDownloadWindow window;
  // Prepare is called on its own first, so that the bar can be read at 0 before Execute starts the
  // transfer.
  window.Prepare(QStringLiteral("Download"), url, file);
  auto* bar = window.findChild<TNewProgressBar*>(QStringLiteral("pbDownload"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Position(), 0);
  QString error;
  // The server still offers the wrong hash of the last case; with kHashCheckNone the download has
  // to succeed all the same.
  EXPECT_TRUE(window.Execute(QStringLiteral("Download"), url, file, {}, {}, kHashCheckNone, error));
  EXPECT_EQ(bar->Position(), 100);
}

}  // namespace
