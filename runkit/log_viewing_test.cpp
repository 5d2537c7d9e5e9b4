/*
 * Runs the log viewing against a fake host that records requests and texts and gives preset
 * answers, with real files in a scratch folder. A test creates the logs it needs through the
 * fixture, sets the fake's answers, calls the viewing and then compares what was recorded. The
 * fixture starts without a default log, so a test that needs one has to create it. The deletion
 * test also takes a real lock on a log, as an appending run does.
 */
#include "runkit/log_viewing.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/locked_append_file.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Records what the log viewing asks of the desktop and answers as told.
class TFakeHost final : public ILogViewHost {
 public:
  bool ShowText(const TShowTextArgs& args) override {
    // Recorded before the result is known, so shown counts requests, even for a file that does not
    // exist.
    shown.push_back(args);
    return QFile::exists(args.TextDatei);
  }
  void CloseViewer() override { ++closed; }
  bool OwnerVisible() const override { return ownerVisible; }
  TMissingLogChoice AskMissingLog(const QString& fileName) override {
    asked.append(fileName);
    return choice;
  }
  QString SelectLogFile(const QString& title, const QString&) override {
    asked.append(title);
    return selected;
  }
  bool Confirm(const QPoint& pos, const QString& text) override {
    messages.append(text);
    lastPos = pos;
    return yes;
  }
  void Error(const QPoint& pos, const QString& text) override {
    messages.append("error: " + text);
    lastPos = pos;
  }
  void Info(const QString& text) override { messages.append("info: " + text); }
  // Clears the recordings only; the preset answers, the closed counter and lastPos carry over to
  // the next step.
  void Reset() {
    shown.clear();
    asked.clear();
    messages.clear();
  }

  std::vector<TShowTextArgs> shown;
  int closed = 0;
  bool ownerVisible = false;
  TMissingLogChoice choice = TMissingLogChoice::mlClosed;
  QString selected;
  bool yes = true;
  QStringList asked, messages;
  QPoint lastPos;
};

class LogViewingTest : public ::testing::Test {
 protected:
  QString Log(const QString& name) {
    const QString path = m_dir.path() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Korvane - 64-bit\n");
    return path;
  }
  // Declared before m_default and m_viewing because both are initialised from its path, and
  // members are initialised in declaration order.
  TScratchDir m_dir;
  TFakeHost m_host;
  QString m_default = m_dir.path() + "/Korvane.log";
  TLogViewing m_viewing{m_host, m_default, m_dir.path(), TPrinterSettings{}};
};

TEST_F(LogViewingTest, ShowsALogWithItsJumpsAndTheEraseButtonOnlyWhenEditingIsAllowed) {
  const QString log = Log("daily.log");
  EXPECT_TRUE(m_viewing.ShowProt(log, false));
  m_host.ownerVisible = true;
  EXPECT_TRUE(m_viewing.ShowProt(log, true));
  ASSERT_EQ(m_host.shown.size(), 2u);
  const TShowTextArgs& a = m_host.shown[0];
  EXPECT_EQ(a.Title, "Korvane - Show log file");
  EXPECT_EQ(a.SrchText1, "Korvane -");
  EXPECT_EQ(a.SrchText2, "  *** ");
  EXPECT_EQ(a.Filter, "Log files|*.log|all|*.*");
  // Without the erase button one bit is missing from the set: 255 - 2 = 253.
  EXPECT_EQ(a.Buttons.ToByte(), 253);
  EXPECT_EQ(a.DlgType, TShowDlgType::stModal);
  EXPECT_EQ(m_host.shown[1].Buttons.ToByte(), 255);
  EXPECT_EQ(m_host.shown[1].DlgType, TShowDlgType::stShow);
  EXPECT_EQ(m_host.closed, 2);  // an open viewer closes first

  // Both calls fail at the file check, before the host is reached, so shown stays at two entries.
  EXPECT_FALSE(m_viewing.ShowProt(m_dir.path() + "/missing.log", true));
  EXPECT_FALSE(m_viewing.ShowProt(QString(), true));  // the default log, missing too
  EXPECT_EQ(m_host.shown.size(), 2u);
}

TEST_F(LogViewingTest, AMissingLogOffersAnotherOne) {
  const struct {
    const char* what;
    TMissingLogChoice choice;
    bool defaultExists;
    QString selected;
    int shown;
    QStringList messages;
  } cases[] = {
      {"closed", TMissingLogChoice::mlClosed, true, {}, 0, {}},
      {"default", TMissingLogChoice::mlDefault, true, {}, 1, {}},
      {"default missing too",
       TMissingLogChoice::mlDefault,
       false,
       {},
       0,
       {"info: No log available!"}},
      {"select cancelled", TMissingLogChoice::mlSelect, true, {}, 0, {}},
      {"select", TMissingLogChoice::mlSelect, false, "other.log", 1, {}},
  };
  for (const auto& c : cases) {
    // The default log of the previous row is removed, so that defaultExists alone decides whether
    // the file is there.
    QFile::remove(m_default);
    if (c.defaultExists) Log("Korvane.log");
    m_host.Reset();
    m_host.choice = c.choice;
    m_host.selected = c.selected.isEmpty() ? QString() : Log(c.selected);
    // No row creates this file, so ProtView has to ask each time.
    m_viewing.LastLogFile = m_dir.path() + "/gone.log";
    m_viewing.ProtView(false, true);
    EXPECT_EQ(static_cast<int>(m_host.shown.size()), c.shown) << c.what;
    EXPECT_EQ(m_host.messages, c.messages) << c.what;
  }
  // Asking for a run's log when none is open.
  m_host.Reset();
  // The log exists, so no question comes up and the message results from checkMode with logOpen
  // false alone.
  m_viewing.LastLogFile = Log("daily.log");
  m_viewing.ProtView(true, true, false);
  EXPECT_EQ(m_host.messages, QStringList{"info: No log available!"});
}

TEST_F(LogViewingTest, DeletesTheLogInUseUnlessARunHoldsIt) {
  const QString log = Log("daily.log");
  Log("Korvane.log");
  m_viewing.LastLogFile = log;
  {
    TLockedAppendFile held;
    // While held is open the deletion has to fail; the end of the block releases the lock for the
    // steps below.
    ASSERT_EQ(held.open(log, false), 0);
    m_viewing.DeleteLog(QPoint(10, 20));
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(m_host.messages.last(), QStringLiteral("error: Cannot delete \"%1\"").arg(log));
  }
  m_host.yes = false;
  m_viewing.DeleteLog(QPoint(10, 20));
  EXPECT_TRUE(QFile::exists(log));
  m_host.yes = true;
  m_viewing.DeleteLog(QPoint(10, 20));
  EXPECT_FALSE(QFile::exists(log));
  // The last message is the question itself, so no error followed it.
  EXPECT_EQ(m_host.messages.last(), "Delete log file \"daily.log\"?");
  // The offset of (250, 50) added to the window position (10, 20).
  EXPECT_EQ(m_host.lastPos, QPoint(260, 70));
  EXPECT_EQ(m_viewing.LastLogFile, m_default);

  // Deleting the default log leaves no log in use; then there is nothing to delete.
  m_viewing.DeleteLog(QPoint());
  EXPECT_FALSE(QFile::exists(m_default));
  EXPECT_TRUE(m_viewing.LastLogFile.isEmpty());
  m_viewing.DeleteLog(QPoint());
  EXPECT_EQ(m_host.messages.last(), "error: No log available!");
}

TEST_F(LogViewingTest, ShowOtherShowsThePickedLogForEditing) {
  // selected is still empty, which stands for a cancelled dialog.
  m_viewing.ShowOther();
  EXPECT_TRUE(m_host.shown.empty());
  m_host.selected = Log("other.log");
  m_viewing.ShowOther();
  ASSERT_EQ(m_host.shown.size(), 1u);
  EXPECT_EQ(m_host.shown[0].TextDatei, m_host.selected);
  EXPECT_EQ(m_host.shown[0].Buttons.ToByte(), 255);
  EXPECT_EQ(m_host.asked, (QStringList{"Load log", "Load log"}));
}

}  // namespace
