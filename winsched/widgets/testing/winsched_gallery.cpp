/*
 * Builds filled-in samples of the scheduled-task dialogs and adds them to a gallery, each as a
 * function that makes a new dialog when called. The wizard samples share one builder that picks
 * the page by number. The selection sample brings its own scheduler over tasks held in memory, so
 * it needs no running service. Dates and start times are fixed so that a sample looks the same
 * from run to run.
 */
#include "winsched/widgets/testing/winsched_gallery.h"

#include <QAbstractButton>
#include <memory>

#include "foundation/date_format.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/error_action_dialog.h"
#include "ui/window_placement.h"
#include "winsched/testing/memory_task_backend.h"
#include "winsched/widgets/advanced_schedule_dialog.h"
#include "winsched/widgets/select_sched_task_dialog.h"
#include "winsched/widgets/task_schedule_dialog.h"

namespace {

// Stands in for the current time. The next runs set in TSelectSample are chosen to lie after it,
// so move them together.
const QDateTime kMoment(QDate(2026, 3, 27), QTime(21, 15));

// The wizard for a new backup task on the page of a schedule kind (kind < 0: the
// settings page; 6: the account page).
std::unique_ptr<QWidget> WizardSample(int kind) {
  auto dialog = std::make_unique<TTaskScheduleDialog>();
  dialog->PrepareNewForTests(TKvAction::paBackup, QStringLiteral("/home/anna/Korvane"),
                             QStringLiteral("Documents.buj,\"Photos and videos.buj\""),
                             QStringLiteral("Backup-Documents"));
  TScheduleValues values = DefaultScheduleValues(kMoment);
  // The bounds keep the cast within the schedule kinds: -1 becomes 0 and 6 becomes 5, as those two
  // samples pick a page and not a kind.
  values.kind = static_cast<TScheduleKind>(qBound(0, kind, 5));
  // The fields of the weekly and monthly schedules are filled whatever the kind. The masks hold
  // one bit per choice: 0x15 is bits 0, 2 and 4, 0x11 is bits 0 and 4, 0x40 is bit 6.
  values.weekDays = 0x15;
  values.monthByDays = false;
  values.monthWeeks = 0x11;
  values.monthWeekdays = 0x40;
  values.delayOn = true;
  values.delay = DelayShown(300);
  values.description = QStringLiteral("Nightly backup of the documents");
  dialog->ShowScheduleValues(values);
  // A negative kind takes neither branch, so the wizard stays on the page it opened with.
  if (kind == 6)
    dialog->ShowAccountPage();
  else if (kind >= 0)
    dialog->ShowTriggerPage();
  return dialog;
}

// The selection over a scheduler in memory with two of the suite's tasks and one of
// another program; the scheduler lives as long as the window.
class TSelectSample final : public QObject {
 public:
  TSelectSample() : scheduler(backend) {
    // Builds a definition and stores it as XML text, so the scheduler reads it back through the
    // same parser as a registered task.
    const auto put = [this](const QString& name, const QString& program, TWinTaskTriggerType type) {
      TWinTask task(std::make_shared<TDefinitionData>());
      task.SetAuthor(QStringLiteral("anna"));
      // Must come before NewTrigger, which hands the user id of that moment to the trigger's
      // defaults.
      task.SetUserId(QStringLiteral("anna"));
      task.SetDescription(Tr("This task was created by Korvane"));
      task.SetDate(ToDateTime(QDate(2023, 3, 15), QTime(20, 52)));
      TWinTaskAction& action = task.NewAction(TWinTaskActionType::taExec);
      action.SetPath(program);
      action.SetArguments(
          QStringLiteral("\"/home/anna/Korvane/Documents.buj\" -force -startapp:scheduler -hide"));
      TWinTaskTrigger& trigger = task.NewTrigger(type);
      // Replaces the current time that NewTrigger sets. The value counts days: 45000 is 15 March
      // 2023, the date above, and 0.885 of a day is 21:14:24.
      trigger.SetStartTime(45000.885);
      // Monday (2) and Friday (32), in a mask where Sunday is 1.
      if (type == TWinTaskTriggerType::ttWeekly) trigger.SetDaysOfWeek(2 | 32);
      backend.Put(name, task.XmlText());
      // A timed task is active: the service manager reports its next start after the
      // sample's moment, a Friday just past 21:14 (the weekly one's on Monday, the daily
      // one's on Saturday); one at logon has none.
      if (type != TWinTaskTriggerType::ttLogon)
        backend.folders[QStringLiteral("\\")][name].runtime.nextRun = ToDateTime(
            QDate(2026, 3, type == TWinTaskTriggerType::ttWeekly ? 30 : 28), QTime(21, 14));
    };
    put(QStringLiteral("Backup-Documents"), QStringLiteral("/usr/bin/korvane"),
        TWinTaskTriggerType::ttWeekly);
    put(QStringLiteral("Backup-Photos"), QStringLiteral("/usr/bin/korvane"),
        TWinTaskTriggerType::ttLogon);
    put(QStringLiteral("Other program"), QStringLiteral("/usr/bin/other"),
        TWinTaskTriggerType::ttDaily);
    // Reads the task list, so it has to follow the puts.
    scheduler.Init();
  }
  // Declared before the scheduler, which keeps a reference to it: built first and destroyed last.
  TMemoryTaskBackend backend;
  TWinTaskScheduler scheduler;
};

}  // namespace

void RegisterWinschedGallery(TGallery& gallery) {
  const QString folder = QStringLiteral("winsched");
  gallery.add(folder, QStringLiteral("task-wizard-settings"), [] { return WizardSample(-1); });
  gallery.add(folder, QStringLiteral("task-wizard-daily"), [] { return WizardSample(0); });
  gallery.add(folder, QStringLiteral("task-wizard-weekly"), [] { return WizardSample(1); });
  gallery.add(folder, QStringLiteral("task-wizard-monthly"), [] { return WizardSample(2); });
  gallery.add(folder, QStringLiteral("task-wizard-once"), [] { return WizardSample(3); });
  gallery.add(folder, QStringLiteral("task-wizard-wake"), [] { return WizardSample(5); });
  gallery.add(folder, QStringLiteral("task-wizard-account"), [] { return WizardSample(6); });
  gallery.add(folder, QStringLiteral("select-task"), [] {
    auto dialog = std::make_unique<TSelectSchedTaskDialog>();
    auto* sample = new TSelectSample;
    // The dialog owns the sample from here on. Qt deletes children in the base class destructor,
    // so the scheduler outlasts the dialog's own destructor.
    sample->setParent(dialog.get());
    dialog->prepare(QStringLiteral("Backup"), sample->scheduler, QStringLiteral("korvane"));
    return dialog;
  });
  gallery.add(folder, QStringLiteral("advanced-options"), [] {
    auto dialog = std::make_unique<TAdvancedScheduleDialog>();
    TAdvancedSettings s;
    s.RepeatTask = true;
    s.MinutesInterval = 90;
    s.UseLimit = true;
    s.ReRun = true;
    // The day of kMoment written out again; change both together.
    dialog->prepare(s, QDate(2026, 3, 27));
    return dialog;
  });
  gallery.add(folder, QStringLiteral("error-actions"), [] {
    auto dialog = std::make_unique<TErrorActionDialog>();
    dialog->prepare(DefaultPos, Tr("Shutdown"), 0x15);
    return dialog;
  });
}
