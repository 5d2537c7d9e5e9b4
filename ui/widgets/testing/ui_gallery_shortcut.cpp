// The gallery's samples of the desktop shortcut dialog and the information window.
#include <QDateTime>
#include <QLocale>
#include <memory>

#include "foundation/program_texts.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/desktop_icon_dialog.h"
#include "ui/widgets/show_info_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"

void RegisterUiShortcutGallery(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("desktop-shortcut"), [] {
    // One task with automatic schedules offered and an action with its error button.
    auto d = std::make_unique<TDesktopIconDialog>();
    d->prepare(Tr("Create desktop shortcut"),
               QStringLiteral("\"/home/anna/Korvane/Documents.buj\""),
               QStringLiteral("\"1: Documents\",\"2: Photos\""), QStringLiteral("Kv-Bu-Documents"),
               Tr("Documents"), QStringLiteral("/prompt:error /end:shutdown"), 0);
    return d;
  });
  g.add(ui, QStringLiteral("desktop-shortcut-tasks"), [] {
    // Several tasks: the count, parallel runs offered, no schedule button.
    auto d = std::make_unique<TDesktopIconDialog>();
    d->prepare(Tr("Create desktop shortcut"), QStringLiteral("Documents.buj Photos.buj Mail.buj"),
               QString(), QStringLiteral("Kv-Bu-Three"), Tr("Three tasks"),
               QStringLiteral("/parallel"), -1);
    return d;
  });
  g.add(ui, QStringLiteral("info"), [] {
    // The automatic backups as the tray lists them.
    const QString task = ScheduleHeading(1, QStringLiteral("Documents")) +
                         QStringLiteral("\r\n     - ") + Tr("Next backup: ");
    auto d = std::make_unique<TShowInfoDialog>();
    d->prepare(QStringLiteral("Korvane"),
               task + QLocale().toString(QDateTime(QDate(2026, 12, 18), QTime(18, 0)),
                                         QLocale::ShortFormat),
               Tr("Open Korvane"), DefaultPos, false, true, false);
    return d;
  });
  g.add(ui, QStringLiteral("info-status"), [] {
    // The monitored folders as the file change monitor lists them.
    const QString folder = Tr("Directory") + QStringLiteral(": ");
    auto d = std::make_unique<TShowInfoDialog>();
    d->prepare(Tr("File change monitor for Korvane"),
               Tr("Directories to be monitored") + QStringLiteral("\r\n") + OrdinalStr(1) + folder +
                   QStringLiteral("/home/anna/Documents\r\n") + OrdinalStr(2) + folder +
                   QStringLiteral("/home/anna/Pictures/Holidays 2026"),
               QString(), DefaultPos, false, true, true);
    d->ShowStatus(Tr("Next backup: ") + QStringLiteral("1m 25s"));
    return d;
  });
}
