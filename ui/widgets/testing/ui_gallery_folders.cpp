/*
 * Registers two samples of the directory dialog, each built by a callback that sets up a new
 * dialog and returns it as its sole owner.
 */
#include <QCheckBox>
#include <memory>

#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"

void RegisterUiFolderGallery(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("folder-select"), [] {
    auto d = std::make_unique<TShellDirDialog>();
    d->Prepare(Tr("Select directory"), false, true, true, QStringLiteral("/usr"),
               QStringLiteral("/usr/share"));
    return d;
  });
  g.add(ui, QStringLiteral("folder-select-files"), [] {
    auto d = std::make_unique<TShellDirDialog>();
    // Ticked ahead of Prepare(), so that Prepare() already finds the box set.
    d->findChild<QCheckBox*>(QStringLiteral("cbxFiles"))->setChecked(true);
    d->Prepare(Tr("Select backup destination directory"), false, true, true, QString(),
               QStringLiteral("/etc"));
    return d;
  });
}
