// Restore, verify and clean-up runs on a disk that fails under them: a restore whose
// disk fills in the middle of a file it writes over an older one, a verify whose
// backup copy cannot be read to its end, and a clean-up refused one removal. Each run
// keeps what it has not finished, names the file in an error line of its log, counts
// the error, ends with exit code 4, and goes on with the file after it (which the full
// disk of the restore refuses as well).
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/win_error.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/verify_run.h"

namespace {

enum class TToolKind { kRestore, kVerify, kCleanup };

struct TRunOutcome {
  int ExitCode = 0;
  int Errors = 0;
};

// A file larger than one buffer of a copy, so that a fault can come in its middle.
const QByteArray kLarge = QByteArray(3 * 1024 * 1024, 'n');

struct TFaultCase {
  const char* Name;
  TToolKind Kind;
  const char* Task;  // the task's lines after its section; %1: the scratch folder
  std::function<void(TFaultFileSystem&, const TScratchDir&)> Fault;
  const char* Failed;  // the file named in the log's error line
  const char* Kept;    // a file that still holds what it held before the run
  QByteArray KeptText;
  int Errors;
  const char* Later;  // the file after the failed one, which the run still deals with
  bool LaterExists;
};

const TFaultCase kCases[] = {
    {"ARestoreWhoseDiskFillsKeepsTheOlderFile", TToolKind::kRestore,
     "Source=%1/bk\nDestDir=%1/out\nOverwrite=0\n",
     [](TFaultFileSystem& disk, const TScratchDir&) { disk.FillDiskAfter(kLarge.size() / 2); },
     "big.txt", "out/big.txt", "old", 2, "out/a.txt", false},
    {"AVerifyReportsACopyThatCannotBeRead", TToolKind::kVerify,
     "Source=%1/bk\nDestDir=%1/ref\nOrigin=0\n",
     [](TFaultFileSystem& disk, const TScratchDir& dir) {
       disk.BreakReads(dir.Path("bk/big.txt"), kLarge.size() / 2, kErrorIoDevice);
     },
     "big.txt", "bk/big.txt", kLarge, 1, "ref/a.txt", true},
    {"ACleanupRefusedOneRemovalGoesOnWithTheOthers", TToolKind::kCleanup,
     "Directory=%1/bk\nMode=0\nEmptyDirs=0\n",
     [](TFaultFileSystem& disk, const TScratchDir& dir) {
       disk.RefuseRemoval(dir.Path("bk/big.txt"), kErrorAccessDenied);
     },
     "big.txt", "bk/big.txt", kLarge, 1, "bk/a.txt", false},
};

// The case's name in place of its bytes in the test's name and messages.
void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.Name; }

class ToolFaults : public testing::TestWithParam<TFaultCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* tree : {"bk", "ref"}) {
      ASSERT_TRUE(m_dir.Write(QString::fromLatin1(tree) + "/a.txt", "a"));
      ASSERT_TRUE(m_dir.Write(QString::fromLatin1(tree) + "/big.txt", kLarge));
    }
    ASSERT_TRUE(m_dir.Write("out/big.txt", "old"));
  }
  QString Log() const {
    QFile f(m_dir.Path("log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  TRunOutcome Run(TToolKind kind, const QString& lines) {
    static const char* const kSections[] = {"Restore", "Verify", "Cleanup"};
    const QString task = m_dir.Path("t.job");
    const QString text = QStringLiteral("[%1]\n").arg(kSections[static_cast<int>(kind)]) + lines +
                         "LogFile=3\nLogName=" + m_dir.Path("log.txt") + "\n";
    EXPECT_TRUE(m_dir.Write("t.job", text.toUtf8()));
    TRestoreServices services;
    services.ui = &m_ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    services.disk = &m_disk;
    switch (kind) {
      case TToolKind::kRestore: {
        TRestoreRun run(services);
        run.StartRestore(task, 0, 0, TInteraction::iaQuiet);
        return {run.ExitCode(), run.Counters.Errors};
      }
      case TToolKind::kVerify: {
        TVerifyRun run(services);
        StartVerifyJob(run, task, 0, 0, 0, TInteraction::iaQuiet);
        return {run.ExitCode(), run.Counters.Errors};
      }
      case TToolKind::kCleanup: {
        TCleanupRun run(services);
        StartCleanupJob(run, task, 0, 0, TInteraction::iaQuiet);
        return {run.ExitCode(), run.Counters.Errors};
      }
    }
    return {};
  }

  TScratchDir m_dir;
  TQuietRunUi m_ui;
  TFaultFileSystem m_disk;
};

TEST_P(ToolFaults, TheRunKeepsWhatItCouldNotFinishAndEndsWithItsError) {
  const TFaultCase& c = GetParam();
  c.Fault(m_disk, m_dir);
  const TRunOutcome outcome = Run(c.Kind, QString::fromLatin1(c.Task).arg(m_dir.path()));
  const QString log = Log();
  EXPECT_EQ(outcome.ExitCode, 4) << log.toStdString();
  EXPECT_EQ(outcome.Errors, c.Errors) << log.toStdString();
  bool named = false;
  for (const QString& line : log.split('\n'))
    named =
        named || (line.trimmed().startsWith("***") && line.contains(QString::fromLatin1(c.Failed)));
  EXPECT_TRUE(named) << log.toStdString();
  QFile kept(m_dir.Path(c.Kept));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), c.KeptText);
  EXPECT_EQ(QFile::exists(m_dir.Path(c.Later)), c.LaterExists);
}

INSTANTIATE_TEST_SUITE_P(Faults, ToolFaults, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TFaultCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
