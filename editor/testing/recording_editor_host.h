#pragma once
// The main window's services for the editor's tests: a task folder, a history, sixteen
// schedule slots given as task paths, and the calls recorded.
#include <QStringList>
#include <vector>

#include "editor/editor_host.h"

class TRecordingEditorHost final : public IEditorHost {
 public:
  explicit TRecordingEditorHost(QString taskFolder) : Folder(std::move(taskFolder)) {}

  QString TaskFolder() const override { return Folder; }
  QStringList& TaskHistory() override { return History; }
  int AutoTaskIndexOf(const QString& path, int fromIndex) const override {
    for (int i = std::max(fromIndex, 0); i < static_cast<int>(Slots.size()); ++i)
      if (!path.isEmpty() && Slots[static_cast<size_t>(i)] == path) return i;
    return -1;
  }
  void SetAutoTaskPath(int slot, const QString& taskPath) override {
    Slots[static_cast<size_t>(slot)] = taskPath;
  }
  void AddBackupTask(const QString& taskPath) override { Added << taskPath; }
  void SetAutoTask(const TNewTaskAnswers& answers) override {
    Slots[static_cast<size_t>(answers.AutoNr)] = answers.NewTaskName;
  }
  int GetFreeAutoTask() const override {
    for (size_t i = 0; i < Slots.size(); ++i)
      if (Slots[i].isEmpty()) return static_cast<int>(i);
    return -1;
  }
  bool UseWizard() const override { return Wizard.has_value(); }
  TWizardResult RunWizard(TNewTaskAnswers& answers) override {
    const QString target = answers.TargetDir;
    answers = Wizard->first;
    if (answers.TargetDir.isEmpty()) answers.TargetDir = target;
    return Wizard->second;
  }

  QString Folder;
  QStringList History;
  std::vector<QString> Slots = std::vector<QString>(16);
  QStringList Added;
  // The wizard's answers and result; no wizard when empty.
  std::optional<std::pair<TNewTaskAnswers, TWizardResult>> Wizard;
};
