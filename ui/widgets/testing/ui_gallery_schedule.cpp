// The gallery's sample of the alternating-schedule dialog.
#include <memory>

#include "tests/support/widgets/gallery.h"
#include "ui/widgets/schedule_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"

void RegisterUiScheduleGallery(TGallery& g) {
  g.add(QStringLiteral("ui"), QStringLiteral("schedule"), [] {
    // A two-week daily cycle with its full backup on Friday: every control shows.
    auto d = std::make_unique<TScheduleDialog>(nullptr, [] { return QDate(2026, 12, 17); });
    TSchedule schedule;
    schedule.StepMode = 1;
    schedule.SchedMode = TSchedMode::smIncr;
    schedule.NumZyk = 14;
    schedule.FullZyk = 4;
    d->Load(schedule);
    return d;
  });
}
