/*
 * Runs the search for a labelled source folder against fake volumes and a scripted dialog. Each
 * case builds its own volumes, dialog, task and entry, so nothing carries over between rows. The
 * dialog holds a reference to the same volumes that the search reads, which lets a Retry answer
 * change what the next pass finds.
 */
#include "backup/source_volume.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"
#include "task/run_ui.h"

namespace {

// Answers the medium question from a script (-1: closed without a choice); a person
// is there when canAsk. On Retry the medium may be plugged in first.
class TScriptedUi final : public TQuietRunUi {
 public:
  TScriptedUi(QList<int> answers, bool canAsk, TFakeVolumeSystem& volumes)
      : m_answers(std::move(answers)), m_canAsk(canAsk), m_volumes(volumes) {}
  bool CanAsk() const override { return m_canAsk; }
  int ShowSelectDialog(const QString& title, const QString& text,
                       const QStringList& buttons) override {
    // Title, text and buttons are joined into one string, so a single comparison also covers the
    // button order on which the answer numbers rest.
    Questions << title + u'|' + text + u'|' + buttons.join(u',');
    // A used-up script answers -1, so an unexpected extra question ends the search instead of
    // looping forever.
    const int answer = m_answers.isEmpty() ? -1 : m_answers.takeFirst();
    // The medium is mounted before the answer is returned, so the pass after Retry already sees
    // it: one question, then result 0.
    if (answer == 1 && PlugInOnRetry) m_volumes.Mount("/media/me/STICK1", "vfat", "/dev/sdc1");
    return answer;
  }
  QStringList Questions;
  bool PlugInOnRetry = false;

 private:
  QList<int> m_answers;
  bool m_canAsk;
  TFakeVolumeSystem& m_volumes;
};

TEST(SourceVolume, IsFoundByItsLabelOrAskedForWithSkipAndRetry) {
  const QString question =
      "Backup of /media/me/STICK/photos|Volume \"STICK\" (/media/me/STICK) not found!\r\n"
      "Please insert medium!|Skip,Retry";
  const struct {
    const char* what;
    bool mounted;  // the medium is there from the start
    bool ask;
    bool canAsk;
    QList<int> answers;
    bool plugInOnRetry;
    int result;
    int questions;
  } cases[] = {
      {"found where it is mounted now", true, true, true, {}, false, 0, 0},
      {"missing, a run that may not ask", false, false, true, {}, false, kVolumeNotAvailable, 0},
      {"skipped", false, true, true, {0}, false, kVolumeSkipped, 1},
      {"closed without a choice", false, true, true, {-1}, false, kVolumeCancelled, 1},
      {"nobody could answer", false, true, false, {-1}, false, kVolumeNotAvailable, 1},
      {"retried until skipped", false, true, true, {1, 1, 0}, false, kVolumeSkipped, 3},
      {"plugged in on retry", false, true, true, {1}, true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeVolumeSystem volumes;
    volumes.Mount("/", "ext4", "/dev/sda2").Label("STICK", "sdc1");
    if (c.mounted) volumes.Mount("/media/me/STICK1", "vfat", "/dev/sdc1");
    TScriptedUi ui(c.answers, c.canAsk, volumes);
    ui.PlugInOnRetry = c.plugInOnRetry;
    TBackupTask task(45000);
    TExtensionList entry(task.NewPeriod, TSubDirMode::sdmNormal);
    // The stored path says STICK while the medium is mounted at STICK1, so a successful search has
    // to rewrite the path.
    entry.SPath = "/media/me/STICK/photos";
    entry.VName = "STICK";
    QString mountPoint;
    EXPECT_EQ(LocateSourceVolume(entry, c.ask, ui, volumes, mountPoint), c.result);
    EXPECT_EQ(entry.SPath, c.result == 0 ? "/media/me/STICK1/photos" : "/media/me/STICK/photos");
    EXPECT_EQ(mountPoint, c.result == 0 ? "/media/me/STICK1/" : "");
    EXPECT_EQ(ui.Questions.size(), c.questions);
    for (const QString& q : ui.Questions) EXPECT_EQ(q, question);
  }
}

}  // namespace
