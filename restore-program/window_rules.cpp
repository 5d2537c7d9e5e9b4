/*
 * Turns plain values (page flags, source kind, filter mode) into the texts and visibility flags of
 * the window, and keeps nothing between calls. DirPageLook first passes the requested kind through
 * AcceptedSourceKind and decides from the result, so the page shown and the kind accepted by a
 * click cannot disagree.
 */
#include "restore-program/window_rules.h"

#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"
#include "restore-program/restore_command_line.h"

QString RestoreCaption(bool zipPage) {
  return (zipPage ? Tr("Restore files from zip archive") : Tr("Restore files from backup")) +
         (Is64BitProcess() ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit")) +
         QStringLiteral(" (") + VersionText(QString::fromLatin1(kv::kVersionText), 3) + u')';
}

QString RestoreHelpTopic(bool zipPage) {
  return zipPage ? QStringLiteral("kv-restore.html#zip") : QStringLiteral("kv-restore.html#kvrest");
}

TDirPageLook DirPageLook(int sourceKind, bool insideZip, bool unpackZip) {
  TDirPageLook look;
  const int kind = AcceptedSourceKind(sourceKind, insideZip);
  // The refusal has already been applied here: a schedule inside an archive arrives as the
  // whole-folder kind and gives page 1, not 2.
  look.Page = kind == kSourceSelectedFiles ? 0 : kind == kSourceSchedule ? 2 : 1;
  look.FileButtons = kind == kSourceSelectedFiles;
  // The schedule page always unpacks as asked; inside an archive nothing is packed.
  look.UnpackPanel = kind == kSourceSchedule || !insideZip;
  look.FolderOptions = !insideZip;
  // For a schedule this turns off the struct's default of true.
  look.ZipAsFolders = kind == kSourceWholeDir || (kind == kSourceSelectedFiles && !unpackZip);
  return look;
}

int AcceptedSourceKind(int sourceKind, bool insideZip) {
  if (sourceKind == kSourceSchedule) return insideZip ? kSourceWholeDir : kSourceSchedule;
  // A value that is none of the known kinds also falls back to the whole folder.
  return sourceKind == kSourceSelectedFiles ? kSourceSelectedFiles : kSourceWholeDir;
}

QString FilterFieldText(int filterMode, const QString& filter) {
  // Only the low three bits choose the text: mode 10 (2 | 8) gives 2, an exclude filter, while 0
  // and 3 to 7 read as "All files".
  switch (filterMode & 7) {
    case 1:
      return SafeFormat(Tr("only %s"), filter);
    case 2:
      return SafeFormat(Tr("all except %s"), filter);
    default:
      return Tr("All files");
  }
}
