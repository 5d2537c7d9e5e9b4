/*
 * Offers the new-task wizard to a widget gallery, one entry per page or variant. Each window owns
 * its wizard logic, prepares it with sample answers, moves the state straight to the wanted step
 * and then shows it. Earlier steps are not walked through, so an entry must set any state its page
 * depends on.
 */
#include "editor/widgets/testing/wizard_gallery.h"

#include <memory>

#include "editor/new_task_wizard.h"
#include "editor/widgets/testing/editor_sample_parts.h"
#include "editor/widgets/wizard_dialog.h"
#include "platform/user_folders.h"
#include "tests/support/widgets/gallery.h"

namespace {

// Answers with an empty path for any folder asked for, which keeps the machine's own folders out
// of the samples.
class TSampleFolders final : public IUserFolders {
 public:
  QString UserDir(const QString&) const override { return QString(); }
};

// What the sample wizard works on, made before the window and freed after it.
struct TWizardSampleParts : TEditorSampleParts {
  // Declared before SampleWizard, which is constructed with it; members are made in this order and
  // freed in reverse.
  TSampleFolders SampleFolders;
  TNewTaskWizard SampleWizard{SampleSession, SampleFolders, [] { return 2; },
                              [](QString&) { return false; }};
};

// The parts come first among the bases, because TWizardDialog is constructed with SampleWizard.
class TSampleWizard final : public TWizardSampleParts, public TWizardDialog {
 public:
  explicit TSampleWizard(TWizardStep step, const std::function<void(TWizardState&)>& edit = {})
      : TWizardDialog(SampleWizard) {
    TNewTaskAnswers in;
    in.TargetDir = QStringLiteral("/media/anna/Backup/Korvane");
    in.FtpSettings.Host = QStringLiteral("backup.example.net");
    in.FtpSettings.Username = QStringLiteral("anna");
    // Prepare runs before the state is touched, so the step and folders set below are not
    // overwritten by it. The second argument is 1215.
    SampleWizard.Prepare(in, 20 * 60 + 15);
    TWizardState& s = SampleWizard.State;
    s.Step = step;
    s.Dirs = {QStringLiteral("/home/anna/Documents"), QStringLiteral("/home/anna/Music"),
              QStringLiteral("/home/anna/Pictures/Holidays 2026/Norway and Sweden by train")};
    // An empty function tests false, so entries without changes skip this. It runs after the
    // common values and before ShowState, so its changes win and are shown.
    if (edit) edit(s);
    ShowState();
  }
};

}  // namespace

void RegisterWizardGallery(TGallery& g) {
  const QString editor = QStringLiteral("editor");
  // This helper captures by reference as it is used only within this function; the inner callback
  // copies step and edit, which it may need later.
  const auto add = [&](const char* name, TWizardStep step,
                       std::function<void(TWizardState&)> edit = {}) {
    g.add(editor, QLatin1String(name),
          [step, edit] { return std::make_unique<TSampleWizard>(step, edit); });
  };
  add("wizard-start", TWizardStep::wsStart);
  add("wizard-destination", TWizardStep::wsDestination);
  add("wizard-destination-ftp", TWizardStep::wsDestination, [](TWizardState& s) { s.Ftp = true; });
  add("wizard-sources", TWizardStep::wsSources);
  add("wizard-method", TWizardStep::wsMethod, [](TWizardState& s) {
    s.SeparateMode = 1;
    s.Verify = true;
  });
  add("wizard-method-zip", TWizardStep::wsMethod, [](TWizardState& s) {
    s.Zip = true;
    s.ZipMode = 6;
    s.ZipName = QStringLiteral("Documents-%date%");
    s.Encrypt = true;
  });
  add("wizard-schedule", TWizardStep::wsSchedule, [](TWizardState& s) {
    s.Scheduled = true;
    s.AutoNr = 2;
    s.AutoMode = 3;
    s.Resume = true;
  });
  add("wizard-schedule-weekly", TWizardStep::wsSchedule, [](TWizardState& s) {
    s.Scheduled = true;
    s.AutoNr = 2;
    s.AutoMode = 5;
    s.AutoDays = 0x01;
    s.Resume = true;
  });
}
