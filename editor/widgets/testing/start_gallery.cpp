/*
 * Offers the start dialog, the start-immediately dialog and the start screen to a widget gallery.
 * Each callback makes its window, hands it fixed texts and returns it with its ownership. The
 * start dialog is entered twice, with and without a note, from one sample view whose flag decides
 * how much is filled in. Labels go through translation, so they follow the language in use.
 */
#include "editor/widgets/testing/start_gallery.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "editor/widgets/start_dialog.h"
#include "editor/widgets/start_imm_dialog.h"
#include "editor/widgets/start_screen.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "task/shown_date_text.h"
#include "tests/support/widgets/gallery.h"

namespace {

// Without the note, the process, schedule, mail, security and external fields also keep the
// defaults of TStartView. Destination, method, mode and last backup are filled in both cases.
TStartView SampleView(bool withNote) {
  TStartView view;
  if (withNote) {
    view.noteLines = {QStringLiteral("Letters and invoices"),
                      QStringLiteral("Weekly to the USB drive")};
    view.process = TStartImage::kCompressEncrypt;
    view.processHint = Tr("Encrypt and compress files");
    view.schedule = TStartImage::kScheduleActive;
    view.scheduleHint = Tr("Time schedule for backup") + QStringLiteral(": ") + Tr("On next logon");
    view.mail = true;
    view.security = true;
    view.external = true;
  }
  view.destination = QStringLiteral("/media/anna/Backup/KV-Zip-%date%.zip");
  view.destinationTip =
      Tr("Directories to be backed up") + QStringLiteral(":\r\n  /home/anna/Documents");
  view.method = Tr("Method: ") + DestinationModeText(5, 0);
  view.mode = Tr("Backup mode") + QStringLiteral(": ") + Tr("Incremental");
  // As the task file keeps it, shown as the window's language writes dates.
  view.lastBackup =
      Tr("Last backed up:") + u' ' + ShownDateTimeText(QStringLiteral("2026-03-14 18:05"));
  return view;
}

}  // namespace

void RegisterStartGallery(TGallery& gallery) {
  const QString editor = QStringLiteral("editor");
  // The callback captures note by value, because the loop variable is gone when a later call reads
  // it.
  for (const bool note : {true, false})
    gallery.add(editor, note ? QStringLiteral("start-dialog-note") : QStringLiteral("start-dialog"),
                [note] {
                  auto dialog = std::make_unique<TStartDialog>();
                  dialog->Prepare(QStringLiteral("Korvane 6.0.0"),
                                  QStringLiteral("/home/anna/Documents/Korvane/Documents.buj"),
                                  SampleView(note));
                  return dialog;
                });
  gallery.add(editor, QStringLiteral("start-immediately"), [] {
    auto dialog = std::make_unique<TStartImmDialog>();
    // Needs a running QGuiApplication with a screen. The area leaves out space reserved by the
    // desktop, such as a task bar, where the platform reports it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's bottomRight is the last point inside: an area of 1920 x 1040 at 0,0 gives 1919,1039.
    dialog->Prepare(area.bottomRight(), QStringLiteral("Documents"));
    return dialog;
  });
  gallery.add(editor, QStringLiteral("start-screen"), [] {
    auto screen = std::make_unique<TStartScreen>();
    screen->ShowMsg(QStringLiteral("Version 6.0.0"),
                    QStringLiteral("Copyright \u00A9 2026 Korvane"), Tr("Starting Korvane"));
    screen->ShowTexts();
    return screen;
  });
}
