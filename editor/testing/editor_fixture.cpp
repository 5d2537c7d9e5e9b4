/*
 * Supplies the draft task for the editor's tests and the means to compare its control states.
 * Tests change the task, derive the states and check them against a short spec, or compare them
 * with the states of a saved and reloaded copy.
 */
#include "editor/testing/editor_fixture.h"

#include "editor/settings_rules.h"

// The folder name is the letter "a" moved on by the index, so counts up to 26 stay within a to z.
void AddSources(TBackupTask& task, int count) {
  for (int i = 0; i < count; ++i) {
    auto entry = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
    entry->VPath = entry->SPath = QStringLiteral("/src/") + QChar(u'a' + i);
    entry->IsAvailable = true;
    task.AddDir(std::move(entry));
  }
}

::testing::AssertionResult StateIs(const TControlStates& states, const QString& control,
                                   const QString& spec) {
  const TControlState& s = states.at(control);
  // The spec is cut at its first "=", so "+e -v =a b" gives "+e", "-v" and "=a b". Each part
  // before the value needs a sign and a letter.
  const qsizetype valueAt = spec.indexOf(u'=');
  QStringList parts =
      spec.left(valueAt < 0 ? spec.size() : valueAt).split(u' ', Qt::SkipEmptyParts);
  if (valueAt >= 0) parts << spec.mid(valueAt);  // the value may hold blanks
  for (const QString& part : parts) {
    bool ok = true;
    if (part.startsWith(u'=')) {
      ok = s.Value == part.mid(1);
    } else {
      const bool on = part[0] == u'+';
      const QChar what = part[1];
      // Letters other than e and v test the checked state, and signs other than "+" count as "-".
      ok = (what == u'e' ? s.Enabled : what == u'v' ? s.Visible : s.Checked) == on;
    }
    if (!ok)
      return ::testing::AssertionFailure()
             << control.toStdString() << " is not " << part.toStdString() << " (enabled "
             << s.Enabled << ", visible " << s.Visible << ", checked " << s.Checked << ", value \""
             << s.Value.toStdString() << "\")";
  }
  return ::testing::AssertionSuccess();
}

std::string StatesDiff(const TControlStates& a, const TControlStates& b) {
  std::string diff;
  const auto describe = [](const TControlState& s) {
    return QStringLiteral("e%1 v%2 c%3 =%4")
        .arg(s.Enabled)
        .arg(s.Visible)
        .arg(s.Checked)
        .arg(s.Value);
  };
  QStringList names;
  for (const auto& [name, state] : a.All()) names << name;
  // Adds the names found only in b, so that a control present on one side alone is compared too.
  for (const auto& [name, state] : b.All())
    if (!names.contains(name)) names << name;
  for (const QString& name : names)
    if (!(a.at(name) == b.at(name)))
      diff += (name + QStringLiteral(": ") + describe(a.at(name)) + QStringLiteral(" / ") +
               describe(b.at(name)) + u'\n')
                  .toStdString();
  return diff;
}

TEditorFixture::TEditorFixture() {
  TTaskFile(task, services).SetTaskDefaults();
  session.Shown = true;
  // Set after the defaults, so that the test starts from a draft that counts as saved.
  task.EditStatus = TEditStatus::esSaved;
}

TControlStates TEditorFixture::StatesAfterReload() {
  const QString path = dir.filePath(QStringLiteral("draft.buj"));
  TTaskFile(task, services).SaveTask(path);
  TBackupTask back(45000);
  // A failed load is reported, but the function goes on and still returns the states of what was
  // read.
  EXPECT_TRUE(TTaskFile(back, services).LoadTask(path, true, TInteraction::iaNone));
  // What the run and the file system tell the editor is not stored with the task.
  back.TargetType = task.TargetType;
  back.SourceType = task.SourceType;
  // Bounded by both lists, so a reload with fewer entries does not index past the end.
  for (size_t i = 0; i < back.Dirs.size() && i < task.Dirs.size(); ++i)
    back.Dirs[i]->IsAvailable = task.Dirs[i]->IsAvailable;
  // The states are derived from the normalised task, so this has to come after the copied fields
  // and before DeriveControls.
  NormalizeDraft(back, session.Env());
  return DeriveControls(back, session.Env());
}
