/*
 * Offers the security-copy dialogs to a widget gallery, one callback per entry. Each callback
 * builds its settings from a common sample, changes what the entry is about, loads the dialog and
 * returns it with its ownership.
 */
#include "editor/widgets/testing/sec_copy_gallery.h"

#include <memory>

#include "editor/widgets/rest_bak_dialog.h"
#include "editor/widgets/suffix_dialog.h"
#include "editor/widgets/sync_suffix_dialog.h"
#include "tests/support/widgets/gallery.h"

namespace {

// Callers vary the directory mode, the file suffix and MaxHist; the rest is the same for all
// entries. MinHist is 1, which does not exceed the 3 or 1 passed as maxHist. The suffix is read as
// Latin-1.
TSecSettings Sample(TSecDirMode mode, const char* suffix, int maxHist) {
  TSecSettings s;
  s.DirMode = mode;
  s.DirPrefix = QStringLiteral("$Older");
  s.DirSuffix = QStringLiteral("%bdate%");
  s.FileSuffix = QString::fromLatin1(suffix);
  s.MaxHist = maxHist;
  s.MinHist = 1;
  s.AgeInWeeks = 4;
  return s;
}

}  // namespace

void RegisterSecCopyGallery(TGallery& g) {
  const QString backup = QStringLiteral("backup");
  g.add(backup, QStringLiteral("sec-copies-backup"), [] {
    auto d = std::make_unique<TSuffixDialog>();
    // The settings end with the callback but the dialog lives on, so it may not refer to them
    // after Load.
    TSecSettings bak = Sample(TSecDirMode::sdRootDrive, "bak-#", 3);
    d->Load(bak, TSecTarget::stLocal, true);
    return d;
  });
  g.add(backup, QStringLiteral("sec-copies-backup-in-place"), [] {
    auto d = std::make_unique<TSuffixDialog>();
    TSecSettings bak = Sample(TSecDirMode::sdNone, "%fdate%", 1);
    d->Load(bak, TSecTarget::stLocal, false);
    return d;
  });
  g.add(backup, QStringLiteral("sec-copies-sync"), [] {
    auto d = std::make_unique<TSyncSuffixDialog>();
    TSecSettings sync = Sample(TSecDirMode::sdRootDrive, "del", 1);
    d->Load(sync, false, true);
    return d;
  });
  g.add(backup, QStringLiteral("sec-copies-restore"), [] {
    auto d = std::make_unique<TRestBakDialog>();
    TSecSettings bak = Sample(TSecDirMode::sdNone, "bak-#", 3),
                 sync = Sample(TSecDirMode::sdNone, "del", 1);
    // Set on the backup settings alone; sync keeps the Selection it was constructed with.
    bak.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
    d->Load(TAction::taRestore, QStringLiteral("Restore: take security copies into account"), bak,
            sync, QString());
    return d;
  });
}
