#pragma once
// The new-task wizard without its window: the state of its controls over five steps
// (destination, source folders, method, schedule), the checks that keep a step until
// its choices fit, and the answers it gives the editor. Every question, message and
// dialog goes through the editor session's IEditorUi; the user folders come from an
// IUserFolders; the free schedule slot and the save dialog come from the caller.
// Nothing is written here. UI thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "editor/editor_host.h"
#include "editor/editor_session.h"

class IUserFolders;

// The steps, in their order.
enum class TWizardStep : std::uint8_t {
  wsStart = 0,
  wsDestination,
  wsSources,
  wsMethod,
  wsSchedule
};

// File processing on the method step.
enum class TWizardProcessing : std::uint8_t { wpCopy = 0, wpGzip = 1, wpZip = 2 };

// The twelve user-folder boxes of the sources step.
constexpr int kUserFolderCount = 12;
// The caption of a box (translated).
QString UserFolderCaption(int index);

// What the controls hold. The window shows it and writes the user's edits back.
struct TWizardState {
  TWizardStep Step = TWizardStep::wsStart;
  bool Ftp = false;   // "FTP server"; else "Local drive or network"
  QString TargetDir;  // the folder edit
  TFtpParams FtpPar;  // the FTP destination
  QStringList Dirs;   // the source list
  std::array<bool, kUserFolderCount> UserFolders{};
  bool Zip = false;      // "Into zip archive(s)"; else "As separate files"
  int SeparateMode = 0;  // layout on the separate-files page (0..3)
  int ZipMode = 4;       // layout on the zip page (4..7)
  TWizardProcessing Processing = TWizardProcessing::wpCopy;
  bool Verify = false;
  bool Encrypt = false;
  QString ZipName;
  bool Scheduled = false;  // "Using following time schedule"
  int AutoNr = -1;         // the slot taken, -1 none
  int AutoMode = 0;        // TAutoStart ordinal
  int AutoMinutes = 0;     // start time, minutes after midnight
  std::uint32_t AutoDays = 0x7f;
  bool Resume = false;
  QString LastPath;  // last folder picked for the source list
  QString Pwd;       // the fixed encryption password, empty none
  QString FName;     // the task file chosen at the end

  int TargetMode() const { return Zip ? ZipMode : SeparateMode; }
};

class TNewTaskWizard final {
 public:
  // freeSlot gives the first free schedule slot (-1 when all are used); selectSaveName
  // is the editor's save dialog (false when cancelled). Nothing is owned; session and
  // folders outlive the wizard.
  TNewTaskWizard(TEditorSession& session, const IUserFolders& folders,
                 std::function<int()> freeSlot, std::function<bool(QString&)> selectSaveName);

  // The controls as a new wizard shows them, with the proposed destination of in and
  // the time of day now (minutes after midnight) as the start time.
  void Prepare(const TNewTaskAnswers& in, int minutesNow);
  // The answers of a wizard closed with "Done".
  TNewTaskAnswers Answers() const;

  // "Start wizard" and every "Next": the step's checks, then the next step. False when
  // the step stays (its message was shown). On the schedule step "Done": the save
  // dialog; true when a file was chosen and the wizard may close.
  bool Next();
  // Called by Next when the step has moved on and opens a dialog of its own (the
  // destination's folder dialog, the password): the window shows the new step first,
  // so that keys typed as that dialog closes act on the page they are meant for.
  std::function<void()> Moved;
  // "Back": the previous step.
  void Back();

  // The destination kind. Choosing the FTP server while the window is active and no
  // server is set opens the FTP dialog; cancelled, the destination is local again.
  void SetFtp(bool ftp, bool active);
  // "FTP settings": the FTP dialog; cancelled, the destination is local again.
  bool EditFtp();
  // "Select destination directory": the folder dialog; false when cancelled.
  bool SelectTargetDir();
  // The placeholder button of the destination: inserts at caret (appends at 0).
  bool InsertTargetPlaceholder(int caret);
  // The volume button: the destination in its volume-name form or back.
  bool ToggleVolume();

  // The sources step's buttons.
  void AddDirectory(const QString& dir);
  bool PickDirectory();
  bool PickProgramData();
  void AddUserFolders();
  // Whether the user-folder box index is offered: a folder the desktop knows always
  // (missing, it is reported when added), one without a desktop counterpart only
  // where a folder of its name exists in the home folder.
  bool UserFolderOffered(int index) const;
  // "Remove" for the rows (asks first); false when nothing was removed.
  bool RemoveDirs(QList<int> rows);

  // The method step: the layout of the zip page (4..7) and the zip-name edit's
  // placeholder at caret.
  void SetZipMode(int mode);
  bool InsertZipPlaceholder(int caret);

  // The schedule step: "No" or "Using following time schedule" (false when no slot
  // was free: "No" again), and the start mode.
  bool SetScheduled(bool scheduled);
  void SetAutoMode(int mode);

  TWizardState State;

 private:
  bool NextFromDestination();
  bool NextFromSources();
  bool NextFromMethod();
  bool Finish();
  void Error(const QString& text, const QString& anchor);
  QString ResolvedTarget() const;
  // The folder of user-folder box index; empty when the desktop names none.
  QString UserFolder(int index) const;

  TEditorSession& m_session;
  const IUserFolders& m_folders;
  std::function<int()> m_freeSlot;
  std::function<bool(QString&)> m_selectSaveName;
  int m_minutesNow = 0;
};
