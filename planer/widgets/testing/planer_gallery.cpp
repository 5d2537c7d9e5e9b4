/*
 * Builds the gallery's sample window from made-up data: an INI file written to a folder in the
 * home directory, a task scheduler held in memory and a starter that launches nothing. The factory
 * writes the INI file before it constructs THauptForm, because the form reads its settings at
 * construction.
 */
#include "planer/widgets/testing/planer_gallery.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "foundation/date_format.h"
#include "planer/widgets/haupt_form.h"
#include "tests/support/widgets/gallery.h"
#include "winsched/testing/memory_task_backend.h"
#include "winsched/win_task.h"
#include "winsched/win_task_scheduler.h"

namespace {

// Reports success at once, so "Edit backup task" in the gallery runs no program.
class TNoStarter final : public IProgramStarter {
 public:
  std::uint32_t StartAndWait(const QString&, const QStringList&, bool) override { return 0; }
};

// The user's scheduled tasks in memory, holding the weekly start of the schedule
// "Documents weekly" on Fridays at 20:00, as kvplaner's own dialog registers it; it
// lives as long as the window.
class TSampleScheduler final : public QObject {
 public:
  explicit TSampleScheduler(const QString& program) {
    TWinTask task(std::make_shared<TDefinitionData>());
    task.SetUserData(QStringLiteral("Schedule-Documents weekly"));
    TWinTaskAction& action = task.NewAction(TWinTaskActionType::taExec);
    action.SetPath(program);
    // The inner quotes keep the name with its blank one argument.
    action.SetArguments(QStringLiteral("\"Documents weekly\""));
    TWinTaskTrigger& weekly = task.NewTrigger(TWinTaskTriggerType::ttWeekly);
    weekly.SetStartTime(ToDateTime(QDate(2026, 3, 27), QTime(20, 0)));
    // One bit per weekday with Sunday as bit 0: Friday is bit 5, and 1 << 5 = 32. It agrees with
    // the start date, 27 March 2026, which is a Friday, and with FirstDay=5 in the sample INI.
    weekly.SetDaysOfWeek(32);
    weekly.SetWeeksInterval(1);
    // Stored before Init(), so the task is already there when the scheduler starts up.
    m_backend.Put(QStringLiteral("Schedule-Documents weekly"), task.XmlText());
    m_scheduler.Init();
  }
  TWinTaskScheduler* Scheduler() { return &m_scheduler; }

 private:
  // Declared before m_scheduler, which is constructed with it and must be destroyed first.
  TMemoryTaskBackend m_backend;
  TWinTaskScheduler m_scheduler{m_backend};
};

}  // namespace

void RegisterPlanerGallery(TGallery& g) {
  g.add(QStringLiteral("planer"), QStringLiteral("schedules"), [] {
    // Three schedules, one of them with a scheduled start ("A") and each weekly one with
    // its day of start: every column shows.
    static TNoStarter starter;
    const QString folder = QDir::home().filePath(QStringLiteral("gallery-planer"));
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("/KvPlaner.ini");
    QFile file(ini);
    // Truncate restores the sample each time, since a closing window writes its settings back to
    // this file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(
          "[Config]\nCount=3\n"
          "[Sched00]\nName=Documents "
          "weekly\nTask=/home/anna/Korvane/Documents.buj\nCycles=4\nSteps=7\n"
          "FirstDay=5\nDifferential=1\n"
          "[Sched01]\nName=Photos\nTask=/home/anna/Korvane/"
          "Photos.buj\nCycles=2\nSteps=10\nFirstDay=0\n"
          "Differential=0\n"
          "[Sched02]\nName=Mail archive\nTask=/home/anna/Korvane/Mail.buj\nCycles=12\nSteps=7\n"
          "FirstDay=1\nDifferential=0\n");
    // QFile buffers its writes; closing puts the text on disk before the form reads it.
    file.close();
    THauptFormContext context;
    context.Setup.KvPath = QStringLiteral("/usr/lib/korvane/korvane");
    context.Setup.IniName = ini;
    context.DefaultJobDir = folder + QLatin1Char('/');
    context.ProgramFile = QStringLiteral("/usr/lib/korvane/kvplaner");
    context.DesktopDir = folder;
    auto* scheduler = new TSampleScheduler(context.ProgramFile);
    context.Scheduler = scheduler->Scheduler();
    auto form = std::make_unique<THauptForm>(context, starter);
    // The form now owns the scheduler. Child objects are deleted in the base class destructor,
    // after THauptForm's own, so the raw pointer in its context stays valid until then.
    scheduler->setParent(form.get());
    form->SelectRow(0);
    return form;
  });
}
