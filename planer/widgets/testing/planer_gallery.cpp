#include "planer/widgets/testing/planer_gallery.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "planer/widgets/haupt_form.h"
#include "tests/support/widgets/gallery.h"

namespace {

class TNoStarter final : public IProgramStarter {
 public:
  std::uint32_t StartAndWait(const QString&, const QStringList&, bool) override { return 0; }
};

}  // namespace

void RegisterPlanerGallery(TGallery& g) {
  g.add(QStringLiteral("planer"), QStringLiteral("schedules"), [] {
    // Three schedules, one of them with a scheduled start: every column shows.
    static TNoStarter starter;
    const QString folder = QDir::home().filePath(QStringLiteral("gallery-planer"));
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("/KvPlaner.ini");
    QFile file(ini);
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
    file.close();
    THauptFormContext context;
    context.Setup.KvPath = QStringLiteral("/usr/lib/korvane/korvane");
    context.Setup.IniName = ini;
    context.DefaultJobDir = folder + QLatin1Char('/');
    context.ProgramFile = QStringLiteral("/usr/lib/korvane/kvplaner");
    context.DesktopDir = folder;
    auto form = std::make_unique<THauptForm>(context, starter);
    form->SelectRow(0);
    return form;
  });
}
