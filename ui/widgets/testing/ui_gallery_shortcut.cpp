// The gallery's samples of the desktop shortcut dialog and the information window.
#include <memory>

#include "tests/support/widgets/gallery.h"
#include "ui/widgets/desktop_icon_dialog.h"
#include "ui/widgets/show_info_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"

void RegisterUiShortcutGallery(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("desktop-shortcut"), [] {
    // One task with automatic schedules offered and an action with its error button.
    auto d = std::make_unique<TDesktopIconDialog>();
    d->prepare(QStringLiteral("Create desktop shortcut"),
               QStringLiteral("\"/home/anna/Korvane/Documents.buj\""),
               QStringLiteral("\"1: Daily\",\"2: Weekly\""), QStringLiteral("Kv-Bu-Documents"),
               QStringLiteral("Documents"), QStringLiteral("/prompt:error /end:shutdown"), 0);
    return d;
  });
  g.add(ui, QStringLiteral("desktop-shortcut-tasks"), [] {
    // Several tasks: the count, parallel runs offered, no schedule button.
    auto d = std::make_unique<TDesktopIconDialog>();
    d->prepare(QStringLiteral("Create desktop shortcut"),
               QStringLiteral("Documents.buj Photos.buj Mail.buj"), QString(),
               QStringLiteral("Kv-Bu-Three"), QStringLiteral("Three tasks"),
               QStringLiteral("/parallel"), -1);
    return d;
  });
  g.add(ui, QStringLiteral("info"), [] {
    auto d = std::make_unique<TShowInfoDialog>();
    d->prepare(QStringLiteral("Korvane"),
               QStringLiteral("Automatic backups:\r\n1: Documents - daily at 18:00\r\n"
                              "2: Photos - every Friday at 20:30"),
               QStringLiteral("Open Korvane"), DefaultPos, false, true, false);
    return d;
  });
  g.add(ui, QStringLiteral("info-status"), [] {
    auto d = std::make_unique<TShowInfoDialog>();
    d->prepare(
        QStringLiteral("File change monitor for Korvane"),
        QStringLiteral("Directories to be monitored\r\n1st Directory: /home/anna/Documents\r\n"
                       "2nd Directory: /home/anna/Pictures/Holidays 2026"),
        QString(), DefaultPos, false, true, true);
    d->ShowStatus(QStringLiteral("Next backup: 1m 25s"));
    return d;
  });
}
