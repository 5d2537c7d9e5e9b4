/*
 * Forwards each call of the port to the function that shows the matching dialog, converting
 * arguments and results where the two sides differ. The port object holds no state, so one shared
 * instance serves every caller. Only ConfirmSourceDeletion passes its parent on; the other calls
 * ignore theirs.
 */
#include "editor/widgets/option_dialogs_port.h"

#include <QDir>

#include "editor/placeholder_pages.h"
#include "editor/widgets/add_programs_dialog.h"
#include "editor/widgets/confirm_delete_dialog.h"
#include "editor/widgets/mail_dialog.h"
#include "editor/widgets/placeholder_dialog.h"
#include "ui/widgets/time_compare_dialog.h"

namespace {

// The placeholder dialog's kind of text for the page names the editor uses.
TPhType PlaceholderType(const QString& page) {
  static const struct {
    const char* name;
    TPhType type;
  } kPages[] = {{"ptTime", TPhType::ptTime},         {"ptPath", TPhType::ptPath},
                {"ptMail", TPhType::ptMail},         {"ptPreEx", TPhType::ptPreEx},
                {"ptPostEx", TPhType::ptPostEx},     {"ptBuLog", TPhType::ptBuLog},
                {"ptOtherLog", TPhType::ptOtherLog}, {"ptPortable", TPhType::ptPortable}};
  // The comparison is exact and case-sensitive: "ptMail" gives TPhType::ptMail, but "ptmail"
  // matches no row.
  for (const auto& p : kPages)
    if (page == QLatin1String(p.name)) return p.type;
  // A name outside the table, an empty one included, falls back to the time placeholders.
  return TPhType::ptTime;
}

}  // namespace

bool TWindowOptionDialogs::EditMail(QWidget*, TMailData& data, TMailMode& mode,
                                    const QString& taskCaption) {
  return ShowMailDialog(nullptr, taskCaption, data, mode);
}

bool TWindowOptionDialogs::EditExternalPrograms(QWidget*, TExternalProg& pre, TExternalProg& post,
                                                int& cmdEnc) {
  return ShowAddProgramsDialog(QDir::homePath(), pre, post, cmdEnc);
}

bool TWindowOptionDialogs::EditCompare(QWidget*, const QPoint& at, TCompareSettings& settings) {
  // The dialog edits a bool while the settings hold a number, hence the local copy. Any non-zero
  // value counts as set and is stored as 1 after OK: 5 becomes true, then 1. On cancel IgnoreHour
  // is not written.
  bool ignoreHour = settings.IgnoreHour != 0;
  // The dialog takes the inverse of AllowSize: a setting of false is passed as true.
  if (!ShowCompareModeDialog(at, true, true, !settings.AllowSize, settings.CompareMode,
                             settings.DeltaTime, ignoreHour))
    return false;
  settings.IgnoreHour = ignoreHour ? 1 : 0;
  return true;
}

std::optional<QString> TWindowOptionDialogs::ChoosePlaceholder(QWidget*, const QPoint& at,
                                                               const QString& page) {
  const QString chosen = ShowPlaceHolderDialog(at, PlaceholderType(page));
  // An empty string is how the dialog reports that nothing was chosen.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

bool TWindowOptionDialogs::ConfirmSourceDeletion(QWidget* parent, const QString& title,
                                                 int& deleteDirs) {
  return ShowConfirmDeleteDialog(parent, title, deleteDirs);
}

IOptionDialogs& OptionDialogs() {
  // Created on the first call and kept until the program ends, so callers may hold the reference
  // but do not own it.
  static TWindowOptionDialogs windows;
  return windows;
}
