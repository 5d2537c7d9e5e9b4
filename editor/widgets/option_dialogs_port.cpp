#include "editor/widgets/option_dialogs_port.h"

#include <QInputDialog>

#include "foundation/placeholders.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/msg_dialog.h"

namespace {

IOptionDialogs* g_dialogs = nullptr;

bool Note(QWidget*, const QPoint& at, const QString& what) {
  ShowMsgDialog(at, SafeFormat(Tr("This would open: %s"), what), 0, TMsgDialogType::mdtInformation,
                TMsgDlgBtn::mbOK, TDefaultMonitor::dmActiveForm);
  return false;
}

// The placeholders a page offers, as the placeholder tables hold them.
QStringList PagePlaceholders(const QString& page) {
  QStringList names;
  if (page == QLatin1String("ptBuLog") || page == QLatin1String("ptOtherLog")) {
    for (const QStringView name : LogNamePlaceholders) names << name.toString();
  } else if (page == QLatin1String("ptPath")) {
    for (const TPlaceholder& p : PathPlaceholders) names << p.placeholder.toString();
  } else {
    for (const TPlaceholder& p : DatePlaceholders) names << p.placeholder.toString();
    for (const TPlaceholder& p : TimePlaceholders) names << p.placeholder.toString();
  }
  return names;
}

}  // namespace

bool TNoteOptionDialogs::EditMail(QWidget* parent, TMailData&, TMailMode&, const QString&) {
  return Note(parent, DefaultPos, Tr("Mail settings"));
}

bool TNoteOptionDialogs::EditExternalPrograms(QWidget* parent, TExternalProg&, TExternalProg&,
                                              int&) {
  return Note(parent, DefaultPos, Tr("External programs"));
}

bool TNoteOptionDialogs::EditCompare(QWidget* parent, const QPoint& at, TCompareSettings&) {
  return Note(parent, at, Tr("Comparison settings"));
}

std::optional<QString> TNoteOptionDialogs::ChoosePlaceholder(QWidget* parent, const QPoint&,
                                                             const QString& page) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(parent, Tr("Insert placeholder"), Tr("Placeholder:"),
                                               PagePlaceholders(page), 0, false, &ok);
  if (!ok) return std::nullopt;
  return chosen;
}

bool TNoteOptionDialogs::ConfirmSourceDeletion(QWidget* parent, const QString&, int&) {
  return Note(parent, DefaultPos, Tr("Delete source files after backup"));
}

IOptionDialogs& OptionDialogs() {
  static TNoteOptionDialogs note;
  return g_dialogs ? *g_dialogs : note;
}

void SetOptionDialogs(IOptionDialogs* dialogs) { g_dialogs = dialogs; }
