/*
 * Registers sample windows of a backup run with a gallery, in the group "backup" and each under a
 * name of its own. Every entry is a function that builds its window, fills it with fixed sample
 * values and hands over ownership. RunningWindow serves two entries: one shows it as it is, the
 * other puts the final state on top.
 */
#include "ui/widgets/testing/backup_gallery.h"

#include <QProgressDialog>
#include <memory>

#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "runkit/log_viewing.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/find_text_dialog.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/time_slot_dialog.h"
#include "ui/widgets/window_log_view_host.h"

namespace {

std::unique_ptr<TZeigFortschritt> RunningWindow() {
  auto w = std::make_unique<TZeigFortschritt>();
  w->ShowProgress(nullptr, QStringLiteral("daily.buj"), Tr("Destination"),
                  QStringLiteral("/media/anna/Backup/daily"),
                  TProgressOptions{TProgressOption::poAction, TProgressOption::poPause,
                                   TProgressOption::poMinimize},
                  0, -1, false);
  w->WriteVersion(QStringLiteral("Korvane 6.0.0"), Tr("User name: ") + QStringLiteral("anna"));
  // Held by reference, so that the setters below work on the state the window hands out and not on
  // a copy. They come before UpdateView.
  TProgressState& s = w->State();
  w->UpdatePrompt(TSourceSelection::ssFile, QString(),
                  QStringLiteral("/home/anna/Documents/Reports/2026/quarterly-summary-final.odt"),
                  4500000);
  s.SetAction(TFileAction::acCopy);
  s.SetStepProgress(45);
  // Fits the status line below: 812000000 of 1300000000 is about 62.5 percent.
  s.SetTotalProgress(62);
  s.SetTotalAmount(SizeToText(true, 1300000000));
  s.SetSpeed(SizeToText(true, 12400000) + QStringLiteral("/s"));
  // 95 seconds as a fraction of a day, about 0.0011. The 95.0 keeps the division in floating
  // point; whole numbers would give 0.
  s.SetElapsedTime(95.0 / 86400);
  s.WriteStatus(1, CopyProgressStr(1234, 2000, 812000000, 1300000000));
  s.WriteStatus(2, Tr("Directory") + QStringLiteral(": /home/anna/Documents"));
  w->UpdateView();
  return w;
}

}  // namespace

void RegisterBackupGallery(TGallery& g) {
  const QString backup = QStringLiteral("backup");
  g.add(backup, QStringLiteral("progress-running"), [] { return RunningWindow(); });
  g.add(backup, QStringLiteral("progress-final-error"), [] {
    auto w = RunningWindow();
    w->PresentFinalState(TResultStatus::psError, Tr("Backup completed"),
                         SafeFormat(Tr("%u errors"), 3),
                         CopyProgressStr(1998, 2000, 1300000000, 1300000000), 0x0000C0);
    return w;
  });
  g.add(backup, QStringLiteral("log-viewer"), [] {
    TWindowLogViewHost host;
    TLogViewing viewing(host, QString(), QString(), TPrinterSettings());
    auto w = std::make_unique<TShowTextDialog>();
    w->Prepare(viewing.LogArgs(QStringLiteral("/home/anna/.config/Korvane6/daily.log"), true));
    // Set after Prepare, so that these lines are what the memo holds in the end, whatever Prepare
    // put there.
    w->Memo().SetText(QStringLiteral(
        "Korvane - 64-bit (Version 6.0.0.0) - Data backup\n"
        "  ==> Start: 14 Dec 2026 20:00:01 - Backup task: daily.buj\n"
        "  20:00:02.120: Copying \"report.odt\" to \"/media/anna/Backup/daily/report.odt\"\n"
        "  20:00:02.480:  *** Error: \"notes.txt\" cannot be read: Permission denied\n"
        "  Status: Errors - Elapsed time: 00:00:04\n"));
    return w;
  });
  g.add(backup, QStringLiteral("time-slot"), [] {
    auto d = std::make_unique<TTimeSlotDialog>();
    TTimePeriod slot;
    slot.Mode = TTimeMode::tmSpan;
    slot.Dat1 = 46000;
    slot.Dat2 = 46030;
    d->Load(slot);
    return d;
  });
  g.add(backup, QStringLiteral("log-viewer-searching"), [] {
    std::unique_ptr<QProgressDialog> progress = NewSearchProgress(nullptr);
    // Must stay below the maximum that NewSearchProgress sets, since by Qt's default a progress
    // dialog resets and hides on reaching it.
    progress->setValue(420);
    return progress;
  });
  g.add(backup, QStringLiteral("log-viewer-find"), [] {
    // Without a parent the returned pointer is the only owner.
    auto find = std::make_unique<TFindTextDialog>(nullptr);
    find->SetFindText(QStringLiteral("*** Error"));
    return find;
  });
}
