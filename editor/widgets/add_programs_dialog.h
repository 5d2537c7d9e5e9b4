#pragma once
// "External programs": the program run before and the one run after a backup, each with
// its command (placeholders allowed), how long the run waits, the console output, the
// question for administrator rights and the exit codes or conditions that matter, and for
// backup tasks whether the commands are stored encrypted. Rules in
// editor/external_prog_rules.h; the two command histories are kept in the settings file.
// The run starts each program from an argument vector, never through a shell. Main
// thread.
#include <QStringList>
#include <array>

#include "editor/external_prog_rules.h"
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TAddProgramsDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // iniName: the settings file of the histories (none when empty); path: where the file
  // dialog starts without a command.
  TAddProgramsDialog(QWidget* parent, QString iniName, QString path);
  ~TAddProgramsDialog() override;

  // encrypt -1: the choice is not offered.
  void Load(const TExternalProg& pre, const TExternalProg& post, int encrypt);
  TProgForm Form(bool after) const;
  // True on OK with the records (and encrypt unless it is -1) rewritten.
  bool Execute(TExternalProg& pre, TExternalProg& post, int& encrypt);
  // Takes file as the group's program, as the file dialog does; false, after saying so,
  // for a name with "|".
  bool TakeProgramFile(bool after, const QString& file);

 private:
  struct TGroup {
    QGroupBox* Box = nullptr;
    QComboBox* Command = nullptr;
    QToolButton* Pick = nullptr;
    QToolButton* Placeholder = nullptr;
    QRadioButton* WaitEnd = nullptr;
    QRadioButton* WaitLimited = nullptr;
    QSpinBox* Seconds = nullptr;
    QCheckBox* IgnoreTimeout = nullptr;
    QCheckBox* AsAdmin = nullptr;
    QCheckBox* Console = nullptr;
    QSpinBox* ErrorLevel = nullptr;          // before
    std::array<QCheckBox*, 4> Conditions{};  // after
    QStringList History;
  };
  QGroupBox* BuildGroup(TGroup& g, bool after);
  void ShowForm(TGroup& g, const TProgForm& form, bool after);
  void CommandChanged(TGroup& g);
  void PickProgram(bool after);
  TGroup& Group(bool after) { return after ? m_post : m_pre; }
  const TGroup& Group(bool after) const { return after ? m_post : m_pre; }

  QString m_iniName;
  QString m_path;
  TGroup m_pre, m_post;
  QCheckBox* m_encrypt;
};

bool ShowAddProgramsDialog(const QString& path, TExternalProg& pre, TExternalProg& post,
                           int& encrypt);
