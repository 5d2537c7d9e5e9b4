/*
 * Registers two pictures with the gallery: the main window with two folders, and the countdown
 * clock in five states. Each entry is a function that builds its widget when called and hands it
 * over to the gallery. The window gets a starter and a message sink without effect, so no korvane
 * process is started and no message box appears.
 */
#include "monitor/widgets/testing/monitor_gallery.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <memory>

#include "monitor/widgets/clk_progress.h"
#include "monitor/widgets/mon_main_form.h"
#include "tests/support/widgets/gallery.h"

namespace {

// Answers a start with an error text and a null process.
class TNoStarter final : public IKvStarter {
 public:
  std::unique_ptr<IKvProcess> Start(const QString&, const QStringList&, QString& error) override {
    error = QStringLiteral("not started in the gallery");
    return nullptr;
  }
};

class TNoMessages final : public IMonitorMessages {
 public:
  void ShowError(const QString&) override {}
  void Log(const QString&) override {}
};

}  // namespace

void RegisterMonitorGallery(TGallery& g) {
  const QString monitor = QStringLiteral("monitor");
  g.add(monitor, QStringLiteral("main"), [] {
    // Two folders, one of them missing, the first one's task with its options.
    static TNoStarter starter;
    // Static, as the form refers to them and lives on after this function has returned.
    static TNoMessages messages;
    // The folders of a user's home: the watched documents, the backup tasks in the
    // default folder of tasks, the settings in the settings folder.
    const QString home = QDir::homePath();
    const QString documents = home + QStringLiteral("/Documents");
    const QString tasks = home + QStringLiteral("/Korvane/");
    const QString settings = home + QStringLiteral("/.config/Korvane6/");
    for (const QString& folder : {documents, tasks, settings}) QDir().mkpath(folder);
    const QString task = tasks + QStringLiteral("Documents.buj");
    QFile file(task);
    if (file.open(QIODevice::WriteOnly)) file.write("[Global]\n");
    file.close();
    TMonMainFormContext context;
    context.KvPath = QStringLiteral("/usr/lib/korvane/korvane");
    context.IniName = settings + QStringLiteral("KvMon.ini");
    // Settings left by an earlier run would bring their own folders into the picture, so the
    // window starts without any.
    QFile::remove(context.IniName);
    context.DefaultJobDir = tasks;
    context.ProgramFile = QStringLiteral("/usr/lib/korvane/kvmon");
    context.AutostartDir = home + QStringLiteral("/.config/autostart");
    auto form = std::make_unique<TMonMainForm>(context, starter, messages);
    // The added folder becomes the current row, so the task set next belongs to it.
    form->AddDirectory(documents);
    if (auto* box = form->findChild<QComboBox*>(QStringLiteral("cbTask")))
      box->setCurrentText(task);
    form->AddDirectory(QStringLiteral("/media/anna/USB stick/Photos"));
    // Adding the second folder moved the editor there; this brings back the first one's task.
    form->ShowSettings(0);
    return form;
  });
  g.add(monitor, QStringLiteral("clock"), [] {
    // The countdown clock at 0, 25, 50, 75 % and in the second in which backups start.
    auto strip = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(strip.get());
    for (int position : {0, 25, 50, 75, 100}) {
      auto* clock = new TClkProgress(strip.get());
      // Here 100 is a marker and not a position: that clock is set to 0 with the starting colour
      // for both back and hand, while 25 is passed on as 25 in the usual colours.
      const bool starting = position == 100;
      clock->SetColors(TClkProgress::FromBgr(starting ? kClockStarting : kClockBack),
                       TClkProgress::FromBgr(starting ? kClockStarting : kClockFore));
      clock->SetPosition(starting ? 0 : position);
      layout->addWidget(clock);
    }
    return strip;
  });
}
